#pragma once
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace qv::server::auth {

// Lower-cased, trimmed e-mail address; empty when the text is blank.
QString normaliseEmail(const QString& email);
bool isValidEmail(const QString& email);
// Digits with a leading "+" and country code; 10-digit Indian numbers (also with a leading 0 or
// 91) become +91…. Empty when the text holds no usable number.
QString normalisePhone(const QString& phone);

// The columns of users that userJson() reads, for "SELECT <userColumns> FROM users u …".
QString userColumns();
// The menu keys of a users row (see menus::heldKeys); `everyMenuByDefault` for the desktop's own
// service, where the one business holds every menu unless an administrator saved a list.
QStringList heldMenus(const db::Row& row, bool everyMenuByDefault);
// The user record as clients see it. `menuPermissions` is the saved list, or every key when the
// account holds every menu by default; empty otherwise (the default list applies).
QJsonObject userJson(const db::Row& row, bool everyMenuByDefault);
std::optional<db::Row> findUserById(db::Sql& sql, qint64 id);
// By e-mail (when the identifier holds "@") or phone.
std::optional<db::Row> findUserByIdentifier(db::Sql& sql, const QString& identifier);

constexpr qint64 kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;

// Issues a session token for the user; only its hash is stored.
QString createSession(db::Sql& sql, qint64 userId);
inline const QString kDeactivatedMessage = QStringLiteral("This account was deactivated by the administrator.");

// The account behind a bearer token, with the menu keys it holds; throws 401 for a missing,
// unknown or expired token, or an account that has been deactivated or deleted (kDeactivatedMessage).
http::Principal authenticate(db::Database& db, const QString& token, bool everyMenuByDefault);
// 403 unless the principal's menu keys open `method` on `path` (administrators: everything).
void requireMenuAccess(const http::Principal& principal, const std::string& method, const QString& path);
void endSessions(db::Sql& sql, qint64 userId);
// Ends the account's sessions because an administrator deactivated or deleted it: their tokens are
// answered with kDeactivatedMessage until they would have expired.
void endSessionsByAdministrator(db::Sql& sql, qint64 userId);

// Fixed-window counters kept in the database, so that several service processes agree. A bucket
// ("login:id:<identifier>") is stored as its SHA-256, whatever the length of what it names.
struct Limit {
    int maxHits;
    qint64 windowMs;
};
QString limitKey(const QString& bucket);
// Counts one hit and, in the same statement, reads the count: throws 429 with `message` (which
// takes the minutes to wait as %1 and a plural "s" as %2) once the bucket holds more than maxHits.
// Parallel requests cannot slip past it.
void takeLimit(db::Sql& sql, const QString& bucket, const Limit& limit, const QString& message);
// Gives back one hit (a sign-in that succeeded).
void returnHit(db::Sql& sql, const QString& bucket);
void clearLimit(db::Sql& sql, const QString& bucket);

// Deletes expired rate-limit windows, sessions and one-time tokens, and used tokens. The first
// runs at most every few minutes per process, whoever calls it; a failure is left for the next time.
void purgeExpired(db::Sql& sql);
void purgeExpiredNow(db::Sql& sql);

} // namespace qv::server::auth
