// The session store against a small HTTP server of the test's own that issues users, refuses and
// answers late on demand.
#include "service/Accounts.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"
#include "support/OddServer.h"
#include "support/Outcome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using test::freePort;
using test::OddServer;
using test::outcome;

// Checks how AuthStore moves between idle, loading and ready, and what it leaves in the token
// file, by calling it directly without any screen. A new server, token file and client surround
// each test, which makes its own store on the stack, so the store is gone before cleanup() takes
// the rest down. outcome() turns a returned future into "OK" or "ERR:" and the message, and the
// tests then compare status, error, user and stored token.
class TestAuthStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void restoreSession();
    void loginFailureKeepsToken();
    void registrationOutcomes_data();
    void registrationOutcomes();
    void logoutWinsOverLateAnswer();
    void logoutTellsTheService();
    void updateUserProfile();

private:
    std::unique_ptr<OddServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileTokenStore> m_tokens;
    std::unique_ptr<ServiceClient> m_client;
};

void TestAuthStore::init()
{
    m_server = std::make_unique<OddServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_tokens = std::make_unique<FileTokenStore>(m_dir->filePath(TokenStore::key()));
    m_client = std::make_unique<ServiceClient>(m_server->url(), *m_tokens);
}

// Reverse of init(): the client goes before the token store it was given, and the server goes
// last.
void TestAuthStore::cleanup()
{
    m_client.reset();
    m_tokens.reset();
    m_dir.reset();
    m_server.reset();
}

void TestAuthStore::restoreSession()
{
    AuthStore auth(*m_tokens);
    QSignalSpy changes(&auth, &AuthStore::changed);
    // No token: no request, nothing changes.
    QCOMPARE(outcome(auth.restoreSession()), QStringLiteral("OK"));
    QCOMPARE(auth.status(), QStringLiteral("idle"));
    QCOMPARE(changes.count(), 0);

    // A success without JSON (the test server's /api/auth/me) fails the restore: token cleared, message kept.
    m_tokens->storeToken(QStringLiteral("stale"));
    // The future is kept unresolved for a moment, so that the loading status can be seen before
    // the answer is handled.
    QFuture<void> restoring = auth.restoreSession();
    QCOMPARE(auth.status(), QStringLiteral("loading"));
    // A failed restore still ends as OK; the failure shows only in error() and in the cleared
    // token.
    QCOMPARE(outcome(restoring), QStringLiteral("OK"));
    QCOMPARE(auth.status(), QStringLiteral("idle"));
    QCOMPARE(auth.error(), accounts::kUnexpectedResponse);
    QVERIFY(!auth.isAuthenticated());
    QCOMPARE(m_tokens->readToken(), QString());

    // Unreachable service: same end, the transport's text in `error`.
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(freePort())), *m_tokens);
    // Stored again because the step before cleared it, and without a token the restore would send
    // no request.
    m_tokens->storeToken(QStringLiteral("stale"));
    QCOMPARE(outcome(auth.restoreSession()), QStringLiteral("OK"));
    QCOMPARE(m_tokens->readToken(), QString());
    QVERIFY(!auth.error().isEmpty());
}

void TestAuthStore::loginFailureKeepsToken()
{
    AuthStore auth(*m_tokens);
    m_tokens->storeToken(QStringLiteral("earlier"));
    const QString refused = QStringLiteral("Invalid email/phone or password");
    // Unlike a failed restore, a refused sign-in fails its future as well as setting error(), and
    // the token already stored is left as it was.
    QCOMPARE(outcome(auth.login(QStringLiteral("wrong"), QStringLiteral("x"))), QStringLiteral("ERR:") + refused);
    QCOMPARE(auth.error(), refused);
    QCOMPARE(auth.status(), QStringLiteral("idle"));
    QCOMPARE(m_tokens->readToken(), QStringLiteral("earlier"));
}

// Needing verification outweighs a token, so "vt" is not stored, while "rt" is. An answer with
// neither is still a success, but signs nobody in.
void TestAuthStore::registrationOutcomes_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("token");
    QTest::newRow("verification with a token stores nothing")
        << R"({"requiresVerification":true,"token":"vt","message":"Check your mail"})" << false << "";
    QTest::newRow("token without verification signs in")
        << R"({"requiresVerification":false,"token":"rt","user":{"id":3,"role":"user"}})" << true << "rt";
    QTest::newRow("neither") << R"({"message":"Queued"})" << false << "";
}

void TestAuthStore::registrationOutcomes()
{
    QFETCH(QString, answer);
    QFETCH(bool, signedIn);
    QFETCH(QString, token);
    AuthStore auth(*m_tokens);
    QJsonObject result;
    // The full name carries the answer the test server is to give back, so each row can script its
    // own response.
    QCOMPARE(outcome(auth.registerAccount(QJsonObject{{QStringLiteral("fullName"), answer}}), &result),
             QStringLiteral("OK"));
    QCOMPARE(result, QJsonDocument::fromJson(answer.toUtf8()).object());
    QCOMPARE(auth.isAuthenticated(), signedIn);
    QCOMPARE(auth.status(), signedIn ? QStringLiteral("ready") : QStringLiteral("idle"));
    QCOMPARE(m_tokens->readToken(), token);
}

void TestAuthStore::logoutWinsOverLateAnswer()
{
    AuthStore auth(*m_tokens);
    // The answer cannot be handled until outcome() waits, so logout() comes in between. The future
    // still ends as OK, but its result must not sign the user in or store a token.
    QFuture<QJsonObject> slow = auth.login(QStringLiteral("slow"), QStringLiteral("pw"));
    auth.logout();
    QCOMPARE(outcome(slow), QStringLiteral("OK"));
    QVERIFY(!auth.isAuthenticated());
    QCOMPARE(auth.status(), QStringLiteral("idle"));
    QCOMPARE(m_tokens->readToken(), QString());

    // A sign-in answer without a user is not a sign-in.
    QCOMPARE(outcome(auth.login(QStringLiteral("nouser"), QStringLiteral("pw"))),
             QStringLiteral("ERR:") + accounts::kUnexpectedResponse);
    QVERIFY(!auth.isAuthenticated());
    QCOMPARE(m_tokens->readToken(), QString());
}

void TestAuthStore::logoutTellsTheService()
{
    AuthStore auth(*m_tokens);
    QCOMPARE(outcome(auth.login(QStringLiteral("ravi"), QStringLiteral("pw"))), QStringLiteral("OK"));
    auth.logout();
    // Signed out at once, without waiting for the service (which answers 404 here).
    QVERIFY(!auth.isAuthenticated());
    QCOMPARE(m_tokens->readToken(), QString());
    QTRY_COMPARE(m_server->logouts().size(), size_t(1));
    // The token file is already empty by now, so the request must have taken the token along
    // before it was cleared.
    QCOMPARE(m_server->logouts().front(), std::string("Bearer t-ravi"));
    // The 404 for the logout request must not surface as an error to the user.
    QCOMPARE(auth.error(), QString());
    // Without a token there is nothing to tell.
    auth.logout();
    // Time for an unwanted second request to arrive before the count is compared.
    QTest::qWait(100);
    QCOMPARE(m_server->logouts().size(), size_t(1));
}

void TestAuthStore::updateUserProfile()
{
    AuthStore auth(*m_tokens);
    QSignalSpy userChanges(&auth, &AuthStore::userChanged);
    // With nobody signed in the update is dropped: it must not create a user made of one field,
    // nor send a signal.
    auth.updateUserProfile(QJsonObject{{QStringLiteral("companyName"), QStringLiteral("X")}});
    QVERIFY(!auth.isAuthenticated());
    QVERIFY(auth.user().isEmpty());
    QCOMPARE(userChanges.count(), 0);

    QCOMPARE(outcome(auth.login(QStringLiteral("ravi"), QStringLiteral("pw"))), QStringLiteral("OK"));
    const QJsonObject before = auth.user();
    auth.updateUserProfile(QJsonObject{{QStringLiteral("companyName"), QStringLiteral("Ravi Traders")}});
    // The update is merged into the user: the new key is added and the others keep their values.
    QJsonObject expected = before;
    expected.insert(QStringLiteral("companyName"), QStringLiteral("Ravi Traders"));
    QCOMPARE(auth.user(), expected);
    // One signal from the sign-in and one from the update; the dropped update at the start added
    // none.
    QCOMPARE(userChanges.count(), 2);
}

// No widgets are used, so a QCoreApplication is enough; it still gives the event loop that
// delivers the answers.
QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_auth_store.moc"
