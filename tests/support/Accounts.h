#pragma once
#include "support/ApiClient.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qv::test {

// An account registered and signed in for a test.
struct Account {
    qint64 id = 0;
    QString token;
    QString email;
    QString phone;
    QString password;
    QJsonObject user;
    QString error; // why it could not be made; empty on success
    bool ok() const { return error.isEmpty() && !token.isEmpty(); }
};

// The password every helper account uses (it satisfies the password rule).
inline QString testPassword() { return QStringLiteral("Ledger#2024ok"); }

// Registers "<tag>@example.test" (with a phone number derived from the tag) and signs it in.
// Works on a service without SMTP, where registration signs in at once.
//     const auto a = registerAccount(api, "a"); QVERIFY2(a.ok(), qPrintable(a.error));
Account registerAccount(ApiClient& api, const QString& tag);

class TestService;

// registerAccount for a service with e-mail configured, where a new account waits for verification:
// the account is marked verified in the database and signed in.
Account verifiedAccount(TestService& svc, ApiClient& api, const QString& tag);

// Saves `menus` as the account's menu permissions, as the administrator console would.
void saveMenus(TestService& svc, const Account& account, const QStringList& menus);
// Makes the account an administrator (the service has no route for it).
void makeAdmin(TestService& svc, const Account& account);

// Two separate accounts, for tenant isolation checks.
struct TwoAccounts {
    Account a;
    Account b;
    bool ok() const { return a.ok() && b.ok(); }
    QString error() const { return a.error + b.error; }
};
TwoAccounts registerTwoAccounts(ApiClient& api);

// Checks that a record of `owner`, reachable at `path` (e.g. "/api/items/7"), is invisible and
// untouchable for `other`: GET, DELETE and, when `update` is not empty, PUT or PATCH (`updateMethod`)
// with `update` all give 404 for the other account, and afterwards the owner still reads it
// unchanged. Returns what went wrong, or an empty text.
//     QVERIFY2(err.isEmpty(), qPrintable(err));
QString checkIsolation(ApiClient& api, const Account& owner, const Account& other, const QString& path,
                       const QJsonObject& update = {}, const QString& updateMethod = QStringLiteral("PUT"));

} // namespace qv::test

// Registers an account into `var` or fails the test.
#define QV_ACCOUNT(var, api, tag)                                                                   \
    const ::qv::test::Account var = ::qv::test::registerAccount((api), QStringLiteral(tag));       \
    QVERIFY2(var.ok(), qPrintable(var.error))
