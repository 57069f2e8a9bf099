// Accounts on both databases: registration, verification, sign-in, the signed-in user, password
// reset, and every refusal with its status and message.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/SmtpSink.h"
#include "support/TestService.h"

#include "auth/Accounts.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

using namespace qv::test;
using qv::server::db::Sql;

namespace {

// A registration body with a fixed name and no sales member, so a test spells out only the contact
// details that matter to it. A contact left out is passed as empty text, as
// localModeWithoutEmail() does with the phone, and still registers with 201.
QJsonObject registration(const QString& email, const QString& phone, const QString& password = testPassword())
{
    return {{QStringLiteral("fullName"), QStringLiteral("Meera Iyer")},
            {QStringLiteral("email"), email},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("password"), password},
            {QStringLiteral("salesMemberId"), QString()}};
}

// One identifier field carries either an e-mail or a phone. The default password is the one
// registration() uses, so a call without the second argument is a sign-in with the right password
// until a reset changes it.
QJsonObject credentials(const QString& identifier, const QString& password = testPassword())
{
    return {{QStringLiteral("identifier"), identifier}, {QStringLiteral("password"), password}};
}

// The path and query of an e-mailed link, to be requested from the test's own service.
QString localPart(const QString& link)
{
    // Scheme, host and port are dropped because ApiClient already has the base URL: a link ending
    // in /api/auth/verify-email?token=abc gives exactly that path and query. FullyEncoded keeps
    // percent escapes as the mail had them, so the token reaches the service unchanged.
    const QUrl url(link);
    return url.path() + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
}

} // namespace

// Each test starts its own TestService and registers the accounts it needs, so no test relies on
// the accounts or the used-up sign-in attempts of another. A failed check returns from its test
// function at once, so the lines after it may rely on what it proved, such as a list being long
// enough to index.
class AuthTest : public QObject {
    Q_OBJECT

private slots:
    void emailFlow();
    void localModeWithoutEmail();
    // Qt Test pairs this with registrationRefusals() by the _data suffix and runs that test once
    // for each row.
    void registrationRefusals_data();
    void registrationRefusals();
    void salesTeam();
    void signInRefusals();
    void rateLimits();
    void sessions();
    void logout();
};

// register → verify → sign in by e-mail and phone → me → forgot → reset → sign in.
void AuthTest::emailFlow()
{
    // Declared before the service, so it is destroyed after it: the service never outlives the
    // server it sends its mail to.
    SmtpSink sink;
    QVERIFY(sink.isListening());
    TestService svc;
    // Both mail settings are filled in before the start. localModeWithoutEmail() shows that the
    // service names each of them as missing when it is not set.
    svc.config().smtpUrl = sink.url();
    // The sender has a display name, but the sink is expected to report only the address between
    // the angle brackets.
    svc.config().mailFrom = QStringLiteral("Quorvix <billing@example.test>");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());

    // Upper case in the e-mail and spaces in the phone are deliberate: the sign-ins below use
    // other spellings of both, while the mail and the user record must show the e-mail as typed
    // here.
    const Reply reg = api.post(QStringLiteral("/api/auth/register"), registration(QStringLiteral("Meera@Example.test"), QStringLiteral("+91 98450 12345")));
    QCOMPARE(reg.status, 201);
    QCOMPARE(reg.object().value(QStringLiteral("requiresVerification")).toBool(), true);
    QVERIFY(!reg.message().isEmpty());
    // No token may be handed out before verification, or the new user would be signed in without
    // having proved the address.
    QVERIFY(!reg.object().contains(QStringLiteral("token")));

    // The password is right, so the refusal is 403 with its reason rather than the 401 of a wrong
    // password.
    const Reply early = api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("meera@example.test")));
    QCOMPARE(early.status, 403);
    QVERIFY2(early.message().contains(QLatin1String("verify your email"), Qt::CaseInsensitive), qPrintable(early.message()));

    // The mail may arrive after the reply to the registration, so the test waits for it instead of
    // reading the list at once.
    auto mails = sink.waitForMessages(1);
    QCOMPARE(mails.size(), size_t(1));
    QCOMPARE(mails[0].to, QStringList{QStringLiteral("Meera@Example.test")});
    QCOMPARE(mails[0].from, QStringLiteral("billing@example.test"));
    const QString firstLink = SmtpSink::firstLink(mails[0].body);
    // The link must lead back to this very service, because localPart() throws the host away and
    // would hide a wrong one.
    QVERIFY2(firstLink.startsWith(svc.baseUrl() + QStringLiteral("/api/auth/verify-email?token=")), qPrintable(mails[0].body));

    // A fresh verification mail replaces the first link.
    QCOMPARE(api.post(QStringLiteral("/api/auth/resend-verification"), {{QStringLiteral("identifier"), QStringLiteral("meera@example.test")}}).status, 200);
    // The sink returns all messages so far, not only new ones: the second mail is at index 1 and
    // the reset mail later at index 2.
    mails = sink.waitForMessages(2);
    QCOMPARE(mails.size(), size_t(2));
    const QString link = SmtpSink::firstLink(mails[1].body);
    QVERIFY(link != firstLink);
    // The replaced link is tried while the account is still unverified. After the new link had
    // worked, a 400 could just as well mean that there was nothing left to verify.
    QCOMPARE(api.get(localPart(firstLink)).status, 400);
    // This answer is opened from a mail by a browser, hence a page of HTML and not JSON.
    const Reply page = api.get(localPart(link));
    QCOMPARE(page.status, 200);
    QVERIFY(page.contentType.startsWith(QLatin1String("text/html")));
    QVERIFY(page.body.contains("Email verified"));
    QCOMPARE(api.get(localPart(link)).status, 400); // single use

    const Reply byEmail = api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("MEERA@example.test")));
    QCOMPARE(byEmail.status, 200);
    // Registered as "+91 98450 12345" and found by the bare ten digits, so the prefix and the
    // spaces must not matter to the lookup. The forgot-password request below uses a third form,
    // "+919845012345".
    const Reply byPhone = api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("9845012345")));
    QCOMPARE(byPhone.status, 200);
    const QString token = byPhone.object().value(QStringLiteral("token")).toString();
    QVERIFY(token.size() >= 40);
    // Each sign-in gets a token of its own; logout() relies on this to end one session and keep
    // the other.
    QVERIFY(token != byEmail.object().value(QStringLiteral("token")).toString());

    const Reply me = api.get(QStringLiteral("/api/auth/me"), token);
    QCOMPARE(me.status, 200);
    const QJsonObject user = me.object().value(QStringLiteral("user")).toObject();
    QCOMPARE(user.value(QStringLiteral("fullName")).toString(), QStringLiteral("Meera Iyer"));
    QCOMPARE(user.value(QStringLiteral("email")).toString(), QStringLiteral("Meera@Example.test"));
    QCOMPARE(user.value(QStringLiteral("role")).toString(), QStringLiteral("user"));
    QCOMPARE(user.value(QStringLiteral("isActive")).toBool(), true);
    QVERIFY(user.value(QStringLiteral("menuPermissions")).isArray());
    QVERIFY(user.value(QStringLiteral("companyName")).isString());
    QVERIFY(user.value(QStringLiteral("tradeBrandName")).isString());
    QVERIFY(!user.value(QStringLiteral("lastLoginAt")).toString().isEmpty());
    QVERIFY(!user.value(QStringLiteral("createdAt")).toString().isEmpty());
    // Encoded Argon2 hashes contain the algorithm's name, so searching the raw body finds a leaked
    // hash under whatever field name it is sent.
    QVERIFY(!user.contains(QStringLiteral("passwordHash")) && !me.body.contains("argon2"));

    // Forgot: the same answer for an unknown identifier, and no mail for it.
    const Reply forgot = api.post(QStringLiteral("/api/auth/forgot-password"), {{QStringLiteral("identifier"), QStringLiteral("+919845012345")}});
    QCOMPARE(forgot.status, 200);
    const QJsonObject status = forgot.object().value(QStringLiteral("providerStatus")).toObject();
    QCOMPARE(status.value(QStringLiteral("emailConfigured")).toBool(), true);
    QCOMPARE(status.value(QStringLiteral("emailMissing")).toArray().size(), 0);
    QCOMPARE(status.value(QStringLiteral("smsConfigured")).toBool(), false);
    const Reply unknown = api.post(QStringLiteral("/api/auth/forgot-password"), {{QStringLiteral("identifier"), QStringLiteral("nobody@example.test")}});
    QCOMPARE(unknown.status, forgot.status);
    // The whole body is compared and not just the status, since any difference would tell a
    // stranger which identifiers have accounts.
    QCOMPARE(unknown.json, forgot.json);
    // Mail is flushed before counting, so that one wrongly sent to the unknown identifier would
    // show as a fourth. The three expected are two verification mails and one reset mail.
    svc.flushMail();
    mails = sink.messages();
    QCOMPARE(mails.size(), size_t(3));
    const QString resetToken = SmtpSink::firstToken(mails[2].body);
    QVERIFY2(!resetToken.isEmpty(), qPrintable(mails[2].body));

    // A refused password must not use up the token: the same resetToken has to work further down.
    const Reply weak = api.post(QStringLiteral("/api/auth/reset-password"), {{QStringLiteral("token"), resetToken}, {QStringLiteral("password"), QStringLiteral("short")}});
    QCOMPARE(weak.status, 422);
    QVERIFY(weak.message().contains(QLatin1String("at least 10 characters")));
    // The password meets the policy here, so the 400 can only be about the token.
    QCOMPARE(api.post(QStringLiteral("/api/auth/reset-password"), {{QStringLiteral("token"), QStringLiteral("not-a-token")}, {QStringLiteral("password"), QStringLiteral("Fresh#Pass2025")}}).status, 400);

    // The owner forgot the password and locked both spellings of the account out.
    for (const QString& id : {QStringLiteral("meera@example.test"), QStringLiteral("9845012345")}) {
        for (int i = 0; i < 10; ++i)
            QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(id, QStringLiteral("Wrong#Pass123"))).status, 401);
        QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(id, QStringLiteral("Wrong#Pass123"))).status, 429);
    }

    // Besides setting the password, the reset has to lift both lockouts. The three sign-ins at the
    // end show it by getting 401 and 200, where 429 would mean that a lockout was still in force.
    const Reply reset = api.post(QStringLiteral("/api/auth/reset-password"), {{QStringLiteral("token"), resetToken}, {QStringLiteral("password"), QStringLiteral("Fresh#Pass2025")}});
    QCOMPARE(reset.status, 200);
    QVERIFY(!reset.message().isEmpty());
    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), token).status, 401); // sessions ended
    // The token worked once and is now spent. The password offered differs from the new one, so
    // the sign-ins below would also notice if this second reset had taken effect.
    QCOMPARE(api.post(QStringLiteral("/api/auth/reset-password"), {{QStringLiteral("token"), resetToken}, {QStringLiteral("password"), QStringLiteral("Other#Pass2025")}}).status, 400);
    // The old password is refused as wrong, not as one attempt too many.
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("meera@example.test"))).status, 401);
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("meera@example.test"), QStringLiteral("Fresh#Pass2025"))).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("+91 98450 12345"), QStringLiteral("Fresh#Pass2025"))).status, 200);
}

// Without SMTP a registration signs in at once and the providers report what is missing.
void AuthTest::localModeWithoutEmail()
{
    // The configuration is left as TestService makes it; the emailMissing list below confirms that
    // neither mail setting is filled in.
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const Reply reg = api.post(QStringLiteral("/api/auth/register"), registration(QStringLiteral("local@example.test"), QString()));
    QCOMPARE(reg.status, 201);
    // No verification link can be sent here, so waiting for one would keep the user out for good.
    // The reply carries a token and the user record instead.
    QCOMPARE(reg.object().value(QStringLiteral("requiresVerification")).toBool(), false);
    const QString token = reg.object().value(QStringLiteral("token")).toString();
    QVERIFY(!token.isEmpty());
    QCOMPARE(reg.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(), QStringLiteral("local@example.test"));
    // Signed in by the registration: that is the account's last sign-in.
    QVERIFY(!reg.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("lastLoginAt")).toString().isEmpty());
    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), token).status, 200);

    // The answer stays 200 although nothing can be sent; providerStatus is where the client learns
    // why no message will come.
    const Reply forgot = api.post(QStringLiteral("/api/auth/forgot-password"), {{QStringLiteral("identifier"), QStringLiteral("local@example.test")}});
    QCOMPARE(forgot.status, 200);
    const QJsonObject status = forgot.object().value(QStringLiteral("providerStatus")).toObject();
    QCOMPARE(status.value(QStringLiteral("emailConfigured")).toBool(), false);
    // JSON arrays compare in order, so the URL must be listed before the sender. The outer
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(status.value(QStringLiteral("emailMissing")).toArray(), (QJsonArray{QStringLiteral("QUORVIX_SMTP_URL"), QStringLiteral("QUORVIX_MAIL_FROM")}));
    QCOMPARE(status.value(QStringLiteral("smsConfigured")).toBool(), false);
    QVERIFY(!status.value(QStringLiteral("smsMissing")).toArray().isEmpty());

    const Reply resend = api.post(QStringLiteral("/api/auth/resend-verification"), {{QStringLiteral("identifier"), QStringLiteral("local@example.test")}});
    // Unlike forgot-password, a resend without mail settings is refused outright with 503.
    QCOMPARE(resend.status, 503);
    QVERIFY(resend.message().contains(QLatin1String("not configured")));
}

void AuthTest::registrationRefusals_data()
{
    // Names and types of the columns must match the QFETCH lines in registrationRefusals(). The
    // bodies are raw bytes, because rows such as an e-mail sent as a number do not fit the
    // registration() helper.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // This password meets every rule of the policy, so each row that uses it is refused for its
    // other field.
    const QByteArray pw = "\"password\":\"Ledger#2024ok\"";
    // The name is a single space: blank text counts as missing.
    QTest::newRow("no name") << ("{\"fullName\":\" \",\"email\":\"x@example.test\"," + pw + "}") << 422 << "Full name is required.";
    // Both contacts are empty. One of them is enough, as the rows that send only an e-mail or only
    // a phone show by getting past this check.
    QTest::newRow("no contact") << ("{\"fullName\":\"X\",\"email\":\"\",\"phone\":\"\"," + pw + "}") << 422 << "Enter an email address or a phone number.";
    QTest::newRow("bad email") << ("{\"fullName\":\"X\",\"email\":\"x@nowhere\"," + pw + "}") << 422 << "Enter a valid email address.";
    QTest::newRow("bad phone") << ("{\"fullName\":\"X\",\"phone\":\"12ab\"," + pw + "}") << 422 << "Enter a valid phone number.";
    const QString policy = QStringLiteral("Password must be at least 10 characters with upper case, lower case, a digit and a symbol.");
    // Each password breaks exactly one rule. "Sh0rt#pw" has all four kinds of character but only 8
    // of the 10 needed, and "NoDigitsHere#" is long enough but lacks a digit. All of them get the
    // same message, and the password doubles as the row's name.
    for (const char* weak : {"Sh0rt#pw", "nouppercase#123", "NOLOWERCASE#123", "NoDigitsHere#", "NoSymbols12345"})
        QTest::newRow(weak) << (QByteArray("{\"fullName\":\"X\",\"email\":\"x@example.test\",\"password\":\"") + weak + "\"}") << 422 << policy;
    QTest::newRow("email not text") << ("{\"fullName\":\"X\",\"email\":5," + pw + "}") << 422 << "email must be text.";
    QTest::newRow("unknown sales member") << ("{\"fullName\":\"X\",\"email\":\"x@example.test\",\"salesMemberId\":\"999\"," + pw + "}") << 422 << "The selected sales team member was not found.";
    // The address belongs to the owner account that registrationRefusals() creates before sending
    // the row. A conflict with an existing account is 409, while bad input is 422.
    QTest::newRow("email taken, other case") << ("{\"fullName\":\"X\",\"email\":\"OWNER@example.test\"," + pw + "}") << 409 << "An account with this email already exists.";
    // %PHONE% stands for the owner's number, which is known only once the account exists;
    // registrationRefusals() fills it in.
    QTest::newRow("phone taken, other form") << ("{\"fullName\":\"X\",\"phone\":\"+91 %PHONE%\"," + pw + "}") << 409 << "An account with this phone number already exists.";
}

void AuthTest::registrationRefusals()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Every row gets a service of its own and registers the owner again, because the two "taken"
    // rows need an existing account to collide with.
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");
    // Rows without the placeholder pass through unchanged.
    body.replace("%PHONE%", owner.phone.toUtf8());
    const Reply r = api.send(QStringLiteral("POST"), QStringLiteral("/api/auth/register"), body);
    QCOMPARE(r.status, status);
    QCOMPARE(r.message(), message);
}

void AuthTest::salesTeam()
{
    TestService svc;
    qint64 activeId = 0;
    // The hook is used for its database handle: it adds no route but inserts one active and one
    // inactive member. activeId is captured by reference, so it holds the generated id by the time
    // the list is compared.
    svc.addRoutes([&](qv::server::http::Router&, qv::server::db::Database& db) {
        Sql sql(db);
        // The four placeholders take name, e-mail, phone and the active flag; created_at is a
        // fixed 0. RETURNING hands back the generated key, which is how the test learns the id.
        const QString insert = QStringLiteral("INSERT INTO sales_members (full_name, email, phone, is_active, created_at) VALUES (?, ?, ?, ?, 0) RETURNING id");
        activeId = sql.insert(insert, {QStringLiteral("Ravi Kumar"), QStringLiteral("ravi@example.test"), QStringLiteral("+919800000001"), true});
        sql.insert(insert, {QStringLiteral("Gone Member"), QString(), QString(), false});
    });
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const Reply team = api.get(QStringLiteral("/api/sales-team"));
    QCOMPARE(team.status, 200);
    const QJsonArray members = team.object().value(QStringLiteral("salesTeam")).toArray();
    QCOMPARE(members.size(), 1); // inactive members are not offered
    const QJsonObject ravi = members.first().toObject();
    QCOMPARE(ravi.value(QStringLiteral("id")).toInteger(), activeId);
    QCOMPARE(ravi.value(QStringLiteral("fullName")).toString(), QStringLiteral("Ravi Kumar"));
    QCOMPARE(ravi.value(QStringLiteral("email")).toString(), QStringLiteral("ravi@example.test"));
    QCOMPARE(ravi.value(QStringLiteral("phone")).toString(), QStringLiteral("+919800000001"));

    // The client sends the chosen member's id as it received it, or as text.
    QJsonObject body = registration(QStringLiteral("ref@example.test"), QString());
    // The list gave the id as a number and it goes back as text here. The user record must return
    // it as a number again.
    body[QStringLiteral("salesMemberId")] = QString::number(activeId);
    const Reply reg = api.post(QStringLiteral("/api/auth/register"), body);
    QCOMPARE(reg.status, 201);
    QCOMPARE(reg.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("salesMemberId")).toInteger(), activeId);
}

void AuthTest::signInRefusals()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");

    // One known and one unknown account, each refused in its own way, so that the two answers can
    // be compared.
    const Reply wrongPassword = api.post(QStringLiteral("/api/auth/login"), credentials(owner.email, QStringLiteral("Wrong#Pass123")));
    const Reply unknownUser = api.post(QStringLiteral("/api/auth/login"), credentials(QStringLiteral("ghost@example.test")));
    QCOMPARE(wrongPassword.status, 401);
    QCOMPARE(unknownUser.status, 401);
    QCOMPARE(wrongPassword.message(), unknownUser.message()); // does not tell which part was wrong
    // An empty identifier is a malformed request and gets 422, not the 401 of a failed sign-in.
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(QString())).status, 422);

    auto db = svc.openDatabase();
    QVERIFY(db);
    // The account is switched off directly in the database. The sign-in after it uses the right
    // password, so its 403 comes from the inactive account alone.
    Sql(*db).exec(QStringLiteral("UPDATE users SET is_active = FALSE WHERE id = ?"), {owner.id});
    const Reply inactive = api.post(QStringLiteral("/api/auth/login"), credentials(owner.email));
    QCOMPARE(inactive.status, 403);
    QVERIFY(inactive.message().contains(QLatin1String("inactive")));
    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), owner.token).status, 401); // an open session ends too
}

void AuthTest::rateLimits()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");
    // Ten wrong passwords use up the allowance, and each still gets the ordinary 401. The limit
    // shows on the eleventh request.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(owner.email, QStringLiteral("Wrong#Pass123"))).status, 401);
    // Counted per identifier in any spelling; even the right password waits now.
    const Reply limited = api.post(QStringLiteral("/api/auth/login"), credentials(owner.email.toUpper()));
    QCOMPARE(limited.status, 429);
    QVERIFY2(limited.message().startsWith(QLatin1String("Too many sign-in attempts")), qPrintable(limited.message()));
    // The phone of another account from the same address still signs in.
    QV_ACCOUNT(other, api, "other");
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(other.phone)).status, 200);

    // Per client address: the counters live in the database, shared by every service process.
    auto db = svc.openDatabase();
    QVERIFY(db);
    Sql sql(*db);
    const QString addressKey = qv::server::auth::limitKey(QStringLiteral("login:ip:127.0.0.1"));
    // The sign-ins above may already have left a row for this address, so it is removed before the
    // planted one goes in.
    sql.exec(QStringLiteral("DELETE FROM rate_limits WHERE bucket = ?"), {addressKey});
    // Fifty hits in a window that starts now stand in for fifty real requests. The other account
    // has no failed sign-in and gives the right password, so the 429 that follows can only come
    // from the address.
    sql.exec(QStringLiteral("INSERT INTO rate_limits (bucket, window_start, hits) VALUES (?, ?, 50)"),
             {addressKey, qv::server::db::nowMs()});
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(other.email)).status, 429);
}

void AuthTest::sessions()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");
    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), owner.token).status, 200);

    // Only hashes are stored.
    auto db = svc.openDatabase();
    QVERIFY(db);
    Sql sql(*db);
    // The same token was accepted just above, so its session exists. Finding no row for the plain
    // text shows that it is not stored as issued.
    QVERIFY(!sql.one(QStringLiteral("SELECT user_id FROM sessions WHERE token_hash = ?"), {owner.token}));

    // A missing token and one that was never issued get the same treatment: 401 with a message.
    const struct {
        const char* name;
        QString token;
    } refused[] = {{"no token", QString()}, {"unknown token", QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")}};
    for (const auto& c : refused) {
        const Reply r = api.get(QStringLiteral("/api/auth/me"), c.token);
        QVERIFY2(r.status == 401 && !r.message().isEmpty(), c.name);
    }
    // The expiry is moved to one millisecond ago instead of waiting for it. The update goes by
    // user, so every session of the owner is expired.
    sql.exec(QStringLiteral("UPDATE sessions SET expires_at = ? WHERE user_id = ?"), {qv::server::db::nowMs() - 1, owner.id});
    const Reply expired = api.get(QStringLiteral("/api/auth/me"), owner.token);
    QCOMPARE(expired.status, 401);
    QVERIFY(!expired.message().isEmpty());
}

// Signing out ends the presented session only; the token then fails everywhere.
void AuthTest::logout()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");
    // A second session of the same account, there to show that signing out of the first leaves it
    // alone.
    const Reply second = api.post(QStringLiteral("/api/auth/login"), credentials(owner.email));
    QCOMPARE(second.status, 200);
    const QString otherToken = second.object().value(QStringLiteral("token")).toString();

    const QString logoutPath = QStringLiteral("/api/auth/logout");
    // Signing out itself needs a valid session, so neither a missing nor an unknown token gets a
    // polite 200.
    QCOMPARE(api.post(logoutPath, {}).status, 401);
    QCOMPARE(api.post(logoutPath, {}, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")).status, 401);
    const Reply out = api.post(logoutPath, {}, owner.token);
    QCOMPARE(out.status, 200);
    QVERIFY(!out.message().isEmpty());

    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), owner.token).status, 401);
    // The ended token is also tried outside the auth routes, since the refusal has to hold for the
    // whole API.
    QCOMPARE(api.get(QStringLiteral("/api/invoices"), owner.token).status, 401);
    // Signing out twice is refused, because the token no longer names a session.
    QCOMPARE(api.post(logoutPath, {}, owner.token).status, 401);
    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), otherToken).status, 200);
}

// The guiless main runs the tests under QCoreApplication, so no display is needed. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AuthTest)
#include "tst_auth.moc"
