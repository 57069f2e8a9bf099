/*
 * Creates signed-in accounts for tests through the service's own HTTP routes, and writes to its
 * users table for the states that are set here by SQL. A failed request is recorded in
 * Account::error and the partly filled account is returned, so a caller checks ok() before relying
 * on the token or id. checkIsolation takes two such accounts and compares what each of them gets
 * at one path.
 */
#include "support/Accounts.h"

#include "db/Database.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace qv::test {

Account registerAccount(ApiClient& api, const QString& tag)
{
    Account acc;
    acc.email = tag + QStringLiteral("@example.test");
    // A stable 10-digit Indian mobile number per tag.
    const QByteArray h = QCryptographicHash::hash(tag.toUtf8(), QCryptographicHash::Sha1);
    // Packs the first eight hash bytes into one number, highest byte first. The cast to quint8
    // matters because char may be signed: a byte such as 0xF0 would otherwise extend to all ones
    // and wipe out the bytes already shifted in.
    quint64 n = 0;
    for (int i = 0; i < 8; ++i)
        n = (n << 8) | static_cast<quint8>(h[i]);
    // The remainder has at most nine digits and is zero-padded to nine, so the result is ten
    // digits starting with 9: a remainder of 1234 gives 9000001234.
    acc.phone = QStringLiteral("9%1").arg(n % 1000000000ULL, 9, 10, QLatin1Char('0'));
    acc.password = testPassword();
    const Reply reg = api.post(QStringLiteral("/api/auth/register"),
                               {{QStringLiteral("fullName"), QStringLiteral("Test ") + tag},
                                {QStringLiteral("email"), acc.email},
                                {QStringLiteral("phone"), acc.phone},
                                {QStringLiteral("password"), acc.password},
                                {QStringLiteral("salesMemberId"), QString()}});
    if (reg.status != 201) {
        acc.error = QStringLiteral("register %1: %2").arg(tag, reg.describe());
        return acc;
    }
    const Reply login = api.post(QStringLiteral("/api/auth/login"),
                                 {{QStringLiteral("identifier"), acc.email}, {QStringLiteral("password"), acc.password}});
    if (login.status != 200) {
        // The text has to start with "login": verifiedAccount recognises by that prefix that
        // registration went through and only the sign-in did not.
        acc.error = QStringLiteral("login %1: %2").arg(tag, login.describe());
        return acc;
    }
    acc.token = login.object().value(QStringLiteral("token")).toString();
    acc.user = login.object().value(QStringLiteral("user")).toObject();
    acc.id = acc.user.value(QStringLiteral("id")).toInteger();
    if (acc.token.isEmpty())
        acc.error = QStringLiteral("login %1 gave no token").arg(tag);
    return acc;
}

TwoAccounts registerTwoAccounts(ApiClient& api)
{
    return {registerAccount(api, QStringLiteral("owner")), registerAccount(api, QStringLiteral("stranger"))};
}

QString checkIsolation(ApiClient& api, const Account& owner, const Account& other, const QString& path,
                       const QJsonObject& update, const QString& updateMethod)
{
    QStringList problems;
    // Baseline for the comparison at the end; without a readable record, the 404s below would
    // prove nothing.
    const Reply before = api.get(path, owner.token);
    if (before.status != 200)
        return QStringLiteral("the owner cannot read %1: %2").arg(path, before.describe());
    auto expect404 = [&](const QString& what, const Reply& r) {
        if (r.status != 404)
            problems << QStringLiteral("%1 %2 by another account gave %3 (expected 404)").arg(what, path, r.describe());
        else if (r.message().isEmpty())
            problems << QStringLiteral("%1 %2: 404 without a message").arg(what, path);
    };
    expect404(QStringLiteral("GET"), api.get(path, other.token));
    if (!update.isEmpty())
        expect404(updateMethod, api.send(updateMethod, path, QJsonDocument(update).toJson(QJsonDocument::Compact), other.token));
    expect404(QStringLiteral("DELETE"), api.del(path, other.token));
    // Read again only after the foreign requests, so a write that took effect despite its 404
    // still shows up as a difference or a missing record.
    const Reply after = api.get(path, owner.token);
    if (after.status != 200 || after.json != before.json)
        problems << QStringLiteral("the owner's record changed: before %1, after %2").arg(before.describe(), after.describe());
    return problems.join(QLatin1Char('\n'));
}

Account verifiedAccount(TestService& svc, ApiClient& api, const QString& tag)
{
    Account acc = registerAccount(api, tag);
    // Returns early both for an account that is already signed in and for one whose registration
    // failed; only a login failure is worth a second try.
    if (!acc.error.startsWith(QStringLiteral("login")))
        return acc;
    const auto db = svc.openDatabase();
    server::db::Sql sql(*db);
    sql.exec(QStringLiteral("UPDATE users SET needs_verification = ? WHERE email = ?"), {false, acc.email});
    const Reply login = api.post(QStringLiteral("/api/auth/login"), {{QStringLiteral("identifier"), acc.email}, {QStringLiteral("password"), acc.password}});
    acc.token = login.object().value(QStringLiteral("token")).toString();
    // The error of the first login must be cleared on success, since ok() demands an empty error
    // as well as a token.
    acc.error = acc.token.isEmpty() ? login.describe() : QString();
    return acc;
}

void saveMenus(TestService& svc, const Account& account, const QStringList& menus)
{
    const auto db = svc.openDatabase();
    const QByteArray list = QJsonDocument(QJsonArray::fromStringList(menus)).toJson(QJsonDocument::Compact);
    // The column receives the list as compact JSON text, so the menus a and b are stored as
    // ["a","b"] and an empty list as [].
    server::db::Sql(*db).exec(QStringLiteral("UPDATE users SET menu_permissions = ? WHERE id = ?"), {QString::fromUtf8(list), account.id});
}

void makeAdmin(TestService& svc, const Account& account)
{
    const auto db = svc.openDatabase();
    server::db::Sql(*db).exec(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {account.id});
}

} // namespace qv::test
