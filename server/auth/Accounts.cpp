/*
 * Looks up user accounts, issues and checks their sign-in sessions, and counts requests against
 * rate limits. A token made by createSession() is stored as a hash; authenticate() hashes the
 * incoming token the same way, joins the session to its user and returns a Principal, which
 * requireMenuAccess() then tests against a path. User rows are read through the column list of
 * userColumns(), on which userJson() and heldMenus() depend. Sessions and counters live in the
 * database, while the time of the next cleanup is kept per process.
 */
#include "auth/Accounts.h"

#include "auth/Crypto.h"
#include "http/Idempotency.h"
#include "rules/MenuKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <atomic>

namespace qv::server::auth {

using db::Row;

// findUserByIdentifier() compares this result with email_norm exactly, so that column must be
// filled with the same form.
QString normaliseEmail(const QString& email) { return email.trimmed().toLower(); }

bool isValidEmail(const QString& email)
{
    static const QRegularExpression re(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    return email.size() <= 254 && re.match(email).hasMatch();
}

// Reduces a typed number to one form for exact comparison. Spaces, hyphens, brackets and dots are
// dropped, and a plus is accepted only before the first digit. Any other character makes the whole
// text unusable, so letters are not skipped silently.
QString normalisePhone(const QString& phone)
{
    const QString t = phone.trimmed();
    QString digits;
    for (const QChar c : t) {
        if (c.isDigit())
            digits += c;
        else if (!(c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.')
                     || (c == QLatin1Char('+') && digits.isEmpty())))
            return {};
    }
    const bool plus = t.startsWith(QLatin1Char('+'));
    // Without a plus the number is read as Indian. The leading zero goes first, so that the ten
    // digits left then gain the 91: 098765 43210 becomes 9876543210, then 919876543210. With a
    // plus, the digits stay as typed.
    if (!plus) {
        if (digits.size() == 11 && digits.startsWith(QLatin1Char('0')))
            digits = digits.mid(1);
        if (digits.size() == 10)
            digits = QStringLiteral("91") + digits;
    }
    // Fifteen digits is the most an international number may have. The count includes the country
    // code, as it is taken after the 91 was added.
    if (digits.size() < 8 || digits.size() > 15)
        return {};
    return QLatin1Char('+') + digits;
}

QString userColumns()
{
    // The password hash must stay last, with a comma and one space before it, because
    // authenticate() removes exactly that text from the list. The prefix means each query has to
    // name the table u.
    return QStringLiteral("u.id, u.full_name, u.email, u.phone, u.role, u.is_active, u.menu_permissions, u.company_name, "
                          "u.trade_brand_name, u.sales_member_id, u.needs_verification, u.last_login_at, u.created_at, "
                          "u.password_hash");
}

namespace {
// Null or broken JSON gives an empty list, the same as nothing saved, and entries that are not
// strings are dropped.
QStringList savedMenus(const Row& row)
{
    QStringList out;
    const QJsonArray list = QJsonDocument::fromJson(row.value(QStringLiteral("menu_permissions")).toString().toUtf8()).array();
    for (const QJsonValue& v : list)
        if (v.isString())
            out << v.toString();
    return out;
}
} // namespace

QStringList heldMenus(const Row& row, bool everyMenuByDefault)
{
    return menus::heldKeys(row.value(QStringLiteral("role")).toString() == QLatin1String("admin"), savedMenus(row), everyMenuByDefault);
}

QJsonObject userJson(const Row& row, bool everyMenuByDefault)
{
    const QStringList saved = savedMenus(row);
    // An empty saved list becomes every key only when that default is on. The role is not looked
    // at here, so for an administrator this list can differ from what heldMenus() grants.
    const QJsonArray permissions = QJsonArray::fromStringList(saved.isEmpty() && everyMenuByDefault ? menus::allKeys() : saved);
    const QVariant salesMember = row.value(QStringLiteral("sales_member_id"));
    // A user without a sales member gets a JSON null and not 0, which would read as an id.
    // emailVerified is the reverse of the stored needs_verification flag.
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("fullName"), row.value(QStringLiteral("full_name")).toString()},
        {QStringLiteral("email"), row.value(QStringLiteral("email")).toString()},
        {QStringLiteral("phone"), row.value(QStringLiteral("phone")).toString()},
        {QStringLiteral("role"), row.value(QStringLiteral("role")).toString()},
        {QStringLiteral("isActive"), row.value(QStringLiteral("is_active")).toBool()},
        {QStringLiteral("menuPermissions"), permissions},
        {QStringLiteral("companyName"), row.value(QStringLiteral("company_name")).toString()},
        {QStringLiteral("tradeBrandName"), row.value(QStringLiteral("trade_brand_name")).toString()},
        {QStringLiteral("salesMemberId"), salesMember.isNull() ? QJsonValue() : QJsonValue(salesMember.toLongLong())},
        {QStringLiteral("emailVerified"), !row.value(QStringLiteral("needs_verification")).toBool()},
        {QStringLiteral("lastLoginAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("last_login_at"))))},
        {QStringLiteral("createdAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("created_at"))))},
    };
}

// This row includes the password hash, unlike the one authenticate() returns. userJson() leaves it
// out, so clients should be sent that form.
std::optional<Row> findUserById(db::Sql& sql, qint64 id)
{
    return sql.one(QStringLiteral("SELECT %1 FROM users u WHERE u.id = ?").arg(userColumns()), {id});
}

std::optional<Row> findUserByIdentifier(db::Sql& sql, const QString& identifier)
{
    if (identifier.contains(QLatin1Char('@'))) {
        const QString email = normaliseEmail(identifier);
        return sql.one(QStringLiteral("SELECT %1 FROM users u WHERE u.email_norm = ?").arg(userColumns()), {email});
    }
    const QString phone = normalisePhone(identifier);
    // Stopping here keeps an empty string from being looked up, which would match a row whose
    // phone_norm is blank.
    if (phone.isEmpty())
        return std::nullopt;
    return sql.one(QStringLiteral("SELECT %1 FROM users u WHERE u.phone_norm = ?").arg(userColumns()), {phone});
}

// The returned token is the one readable copy and cannot be fetched again. The expiry is set once,
// at sign-in, and authenticate() does not extend it.
QString createSession(db::Sql& sql, qint64 userId)
{
    const QString token = randomToken();
    const qint64 now = db::nowMs();
    sql.exec(QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"),
             {tokenHash(token), userId, now, now + kSessionLifetimeMs});
    return token;
}

http::Principal authenticate(db::Database& database, const QString& token, bool everyMenuByDefault)
{
    if (token.isEmpty())
        throw http::HttpError(401, QStringLiteral("Please sign in to continue."));
    db::Sql sql(database);
    const QString hash = tokenHash(token);
    // The whole account record comes with the session (one round trip), so that a handler showing
    // it needs no second read. The password hash stays out of it.
    static const QString lookup = QStringLiteral("SELECT s.expires_at, %1 FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?")
                                      .arg(userColumns().remove(QStringLiteral(", u.password_hash")));
    auto row = sql.one(lookup, {hash});
    const qint64 now = db::nowMs();
    if (!row) {
        // No live session was found, so this tells a token ended by an administrator from one that
        // is unknown. Past its original expiry it gets the ordinary expired message.
        if (sql.one(QStringLiteral("SELECT 1 AS n FROM ended_sessions WHERE token_hash = ? AND expires_at > ?"), {hash, now}))
            throw http::HttpError(401, kDeactivatedMessage);
        throw http::HttpError(401, QStringLiteral("Your session has expired. Please sign in again."));
    }
    // take() also removes expires_at from the row, so the account record passed on holds user
    // columns only. A session is over at the very millisecond of its expiry, the same test the
    // purge uses.
    if (row->take(QStringLiteral("expires_at")).toLongLong() <= now)
        throw http::HttpError(401, QStringLiteral("Your session has expired. Please sign in again."));
    // The flag is read with each request, so deactivating a user takes effect at once even if
    // session rows remain.
    if (!row->value(QStringLiteral("is_active")).toBool())
        throw http::HttpError(401, kDeactivatedMessage);
    // The principal's own fields are filled before the row is moved into it; the other way round
    // they would read an emptied row.
    http::Principal principal{row->value(QStringLiteral("id")).toLongLong(), row->value(QStringLiteral("role")).toString(),
                              heldMenus(*row, everyMenuByDefault), {}};
    principal.account = std::move(*row);
    return principal;
}

void requireMenuAccess(const http::Principal& principal, const std::string& method, const QString& path)
{
    if (principal.isAdmin() || menus::allows(principal.menus, QString::fromStdString(method), path))
        return;
    throw http::HttpError(403, QStringLiteral("Your account has no access to this menu. Ask your administrator to grant it."));
}

void endSessions(db::Sql& sql, qint64 userId)
{
    sql.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ?"), {userId});
}

// The hashes are copied before the sessions are deleted, since afterwards there would be nothing
// to copy. A hash already listed is skipped without an error.
void endSessionsByAdministrator(db::Sql& sql, qint64 userId)
{
    sql.exec(QStringLiteral("INSERT INTO ended_sessions (token_hash, expires_at) SELECT token_hash, expires_at FROM sessions "
                            "WHERE user_id = ? ON CONFLICT (token_hash) DO NOTHING"),
             {userId});
    endSessions(sql, userId);
}

QString limitKey(const QString& bucket) { return tokenHash(bucket); }

namespace {
[[noreturn]] void throwLimited(qint64 windowStart, const Limit& limit, const QString& message)
{
    // Rounds the wait up to whole minutes: 61000 ms left gives 120999 / 60000 = 2, and 60000 ms
    // gives 1. The floor of 1 covers a window that ended just before this line.
    const qint64 minutes = std::max<qint64>(1, (windowStart + limit.windowMs - db::nowMs() + 59999) / 60000);
    throw http::HttpError(429, message.arg(minutes).arg(minutes == 1 ? QString() : QStringLiteral("s")));
}
} // namespace

void takeLimit(db::Sql& sql, const QString& bucket, const Limit& limit, const QString& message)
{
    const qint64 now = db::nowMs();
    // A window that started at or before this moment is over. Both CASE tests in the statement
    // below see the row as it was before the update, so a stale bucket gets a count of 1 and a new
    // start together.
    const qint64 staleBefore = now - limit.windowMs;
    // A bucket already over its limit is refused on a read: a flood of refused requests takes no
    // write lock.
    if (const auto full = sql.one(QStringLiteral("SELECT window_start, hits FROM rate_limits WHERE bucket = ? AND window_start > ? AND hits >= ?"),
                                  {limitKey(bucket), staleBefore, limit.maxHits})) {
        throwLimited(full->value(QStringLiteral("window_start")).toLongLong(), limit, message);
    }
    // One statement: the row lock (PostgreSQL) or the write lock (SQLite) orders parallel hits.
    const auto row = sql.one(QStringLiteral("INSERT INTO rate_limits (bucket, window_start, hits) VALUES (?, ?, 1) "
                                            "ON CONFLICT (bucket) DO UPDATE SET "
                                            "hits = CASE WHEN rate_limits.window_start <= ? THEN 1 ELSE rate_limits.hits + 1 END, "
                                            "window_start = CASE WHEN rate_limits.window_start <= ? THEN ? ELSE rate_limits.window_start END "
                                            "RETURNING window_start, hits"),
                             {limitKey(bucket), now, staleBefore, staleBefore, now});
    // Counted requests drive the cleanup. It comes before the check so that it also runs when this
    // hit is refused.
    purgeExpired(sql);
    // With maxHits 5, the fifth hit stores 5 and passes. A later one is normally refused by the
    // read above and not counted; parallel ones that got past that read store 6 or more and are
    // refused here.
    if (row && row->value(QStringLiteral("hits")).toInt() > limit.maxHits)
        throwLimited(row->value(QStringLiteral("window_start")).toLongLong(), limit, message);
}

void returnHit(db::Sql& sql, const QString& bucket)
{
    // The condition stops the count from going below zero, which would grant extra hits. The
    // window's start is left alone.
    sql.exec(QStringLiteral("UPDATE rate_limits SET hits = hits - 1 WHERE bucket = ? AND hits > 0"), {limitKey(bucket)});
}

void clearLimit(db::Sql& sql, const QString& bucket)
{
    // With the row gone, the next hit opens a fresh window with a count of 1.
    sql.exec(QStringLiteral("DELETE FROM rate_limits WHERE bucket = ?"), {limitKey(bucket)});
}

namespace {
constexpr qint64 kPurgeEveryMs = 5 * 60 * 1000;
// Longer than any limit's window.
constexpr qint64 kLimitRowLifetimeMs = 24LL * 3600 * 1000;
// Zero makes the first call in a process due at once.
std::atomic<qint64> g_nextPurge{0};
} // namespace

void purgeExpired(db::Sql& sql)
{
    const qint64 now = db::nowMs();
    qint64 due = g_nextPurge.load();
    // Several threads may find the purge due, but the exchange succeeds for just one of them, as
    // it changes the value the others expect. The rest return without waiting.
    if (now < due || !g_nextPurge.compare_exchange_strong(due, now + kPurgeEveryMs))
        return;
    try {
        // A database error here is caught, so a failed cleanup does not fail the request that
        // happened to start it.
        purgeExpiredNow(sql);
    } catch (const db::DbError&) {
        g_nextPurge = now; // busy database: the next request tries again
    }
}

void purgeExpiredNow(db::Sql& sql)
{
    const qint64 now = db::nowMs();
    // Rows do not record how long their window is, so they are kept for a fixed day from its
    // start. A limit with a longer window would lose its count early.
    sql.exec(QStringLiteral("DELETE FROM rate_limits WHERE window_start < ?"), {now - kLimitRowLifetimeMs});
    sql.exec(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"), {now});
    // Once the token would have expired anyway, authenticate() no longer needs the row to choose
    // its message.
    sql.exec(QStringLiteral("DELETE FROM ended_sessions WHERE expires_at <= ?"), {now});
    sql.exec(QStringLiteral("DELETE FROM account_tokens WHERE expires_at <= ? OR used_at IS NOT NULL"), {now});
    sql.exec(QStringLiteral("DELETE FROM idempotency_keys WHERE created_at <= ?"), {now - http::kIdempotencyKeyLifetimeMs});
}

} // namespace qv::server::auth
