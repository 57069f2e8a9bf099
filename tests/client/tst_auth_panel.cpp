// The sign-in screen's own behaviour, against an accounts server of the test's own that can give the
// answers the real service gives only with e-mail set up or a sales team failing. Also saves
// pictures of every mode at the largest and smallest window sizes.
#include "common/Branding.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthPanel.h"
#include "session/AuthStore.h"
#include "support/Screens.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace qv;

namespace {

// Gives scripted answers in place of real accounts: tests switch its modes, then read its counters
// and the last request body. Handlers run on the server's threads while tests read from the main
// one, hence the atomics and the mutex.
class AccountsServer {
public:
    std::atomic<int> registers{0};
    std::atomic<int> resets{0};
    std::atomic<int> salesTeamMode{0}; // 0 members, 1 empty, 2 failure
    std::atomic<bool> mailConfigured{false};
    // Guards lastBody, which is not atomic. Handlers write it through the body helper and tests
    // read it through last().
    std::mutex lock;
    QJsonObject lastBody;

    AccountsServer()
    {
        m_http.set_tcp_nodelay(true);
        // This helper and the next are locals of the constructor, but the handlers run long after
        // it has returned. They therefore capture by copy; a reference capture would dangle.
        auto reply = [](httplib::Response& res, int status, const QJsonObject& body) {
            res.status = status;
            res.set_content(QJsonDocument(body).toJson().toStdString(), "application/json");
        };
        // Parses the request and also keeps it for last(). A handler that skips this call leaves
        // the previous body in place.
        auto body = [this](const httplib::Request& req) {
            const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            std::lock_guard<std::mutex> g(lock);
            lastBody = o;
            return o;
        };
        m_http.Get("/api/sales-team", [=, this](const httplib::Request&, httplib::Response& res) {
            if (salesTeamMode == 2)
                return reply(res, 500, {{QStringLiteral("message"), QStringLiteral("Sales team unavailable")}});
            // Mode 1 leaves the array empty and still answers 200, which the panel must tell apart
            // from the failure above.
            QJsonArray team;
            if (salesTeamMode == 0) {
                team = QJsonDocument::fromJson(R"([
                    {"id":11,"fullName":"Asha Rao","email":"asha@team.in","phone":"+919800000001"},
                    {"id":12,"fullName":"Vikram Shah","email":"","phone":"+919800000002"},
                    {"id":13,"fullName":"Meera Iyer"}])").array();
            }
            reply(res, 200, {{QStringLiteral("salesTeam"), team}});
        });
        // The pause keeps the session check open long enough for a test to see the panel busy; the
        // refusal that follows ends the restore.
        m_http.Get("/api/auth/me", [=](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            reply(res, 401, {{QStringLiteral("message"), QStringLiteral("Session expired. Please sign in again.")}});
        });
        // Refuses every sign-in with the same message, so no test in this class gets past the
        // sign-in screen by logging in.
        m_http.Post("/api/auth/login", [=](const httplib::Request& req, httplib::Response& res) {
            body(req);
            reply(res, 403, {{QStringLiteral("message"), QStringLiteral("Please verify your email before signing in.")}});
        });
        // Repeats the identifier in its answer, so the test can see from the screen which address
        // the panel sent.
        m_http.Post("/api/auth/resend-verification", [=](const httplib::Request& req, httplib::Response& res) {
            const QJsonObject in = body(req);
            reply(res, 200, {{QStringLiteral("message"),
                              QStringLiteral("Verification email sent to ") + in.value(QStringLiteral("identifier")).toString()}});
        });
        // The full name "refuse" selects the failure answer and is not counted. Any other
        // registration succeeds, with an answer that has no message and a token the panel must not
        // use.
        m_http.Post("/api/auth/register", [=, this](const httplib::Request& req, httplib::Response& res) {
            if (body(req).value(QStringLiteral("fullName")).toString() == QLatin1String("refuse"))
                return reply(res, 422, {{QStringLiteral("message"), QStringLiteral("Enter an email address or a phone number.")}});
            // Counted after body() has stored the request, so a test that has waited for this
            // number can rely on last().
            ++registers;
            reply(res, 201, {{QStringLiteral("requiresVerification"), true}, {QStringLiteral("token"), QStringLiteral("ignored")}});
        });
        // Starts from an answer with neither e-mail nor SMS set up. The flag is read on each
        // request, so a test can change it between two submissions.
        m_http.Post("/api/auth/forgot-password", [=, this](const httplib::Request& req, httplib::Response& res) {
            body(req);
            QJsonObject answer = QJsonDocument::fromJson(R"({"message":"If the account exists, a reset link is on its way.",
                "providerStatus":{"emailConfigured":false,"emailMissing":["QUORVIX_SMTP_URL","QUORVIX_MAIL_FROM"],
                                  "smsConfigured":false,"smsMissing":["SMS provider"]}})").object();
            if (mailConfigured) {
                // toObject() returns a copy, so the changed status has to be put back into the
                // answer. The list of missing e-mail settings stays, and the panel must ignore it
                // once e-mail is configured.
                QJsonObject status = answer.value(QStringLiteral("providerStatus")).toObject();
                status.insert(QStringLiteral("emailConfigured"), true);
                answer.insert(QStringLiteral("providerStatus"), status);
            }
            reply(res, 200, answer);
        });
        // Stores the body before counting, in the same order as registration.
        m_http.Post("/api/auth/reset-password", [=, this](const httplib::Request& req, httplib::Response& res) {
            body(req);
            ++resets;
            reply(res, 200, {{QStringLiteral("message"), QStringLiteral("Password updated. Sign in with your new password.")}});
        });
        m_port = m_http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        // Waits until the server accepts requests, because makePanel() may send one as soon as a
        // test begins.
        while (!m_http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stops the loop first and then joins, so no handler touches the counters or the last body
    // after they are destroyed.
    ~AccountsServer()
    {
        m_http.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    // Returns a copy made under the lock, so the caller can compare it while another request
    // arrives.
    QJsonObject last()
    {
        std::lock_guard<std::mutex> g(lock);
        return lastBody;
    }

private:
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};

// Finds a widget at any depth by object name and type. A wrong name or type ends the whole run
// with the name printed, so callers can use the result without a null check.
template <typename T = QWidget>
T* child(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Gives a label's text as the user would see it: empty when the label, or a parent of it below
// root, is hidden. Comparing with an empty string therefore checks both "no message" and "message
// on a form not shown".
QString shown(QWidget* root, const char* name)
{
    auto* l = child<QLabel>(root, name);
    return l->isVisibleTo(root) ? l->text() : QString();
}

} // namespace

// Drives a real AuthPanel over a real store and client by clicking and typing into its named
// children. Checks placed right after a click see the busy state, since no reply can be handled
// until the event loop runs; the QTRY checks then run it.
class TestAuthPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before everything else, so that the pictures and size-dependent checks use the
    // application's own look.
    void initTestCase() { applyInterfaceResources(*qobject_cast<QApplication*>(qApp)); }
    void init();
    void cleanup();

    void salesTeamChoice_data();
    void salesTeamChoice();
    void unverifiedSignInOffersResend();
    void registrationNeedingVerification();
    void emailFieldCheck();
    void forgotThenReset();
    void signInBusyDuringRestore();
    void messagesBelongToTheirForm();
    void silentServiceReleasesButtons();
    void firstFieldFocused();
    void pictures();

private:
    // Kept apart from init() because the panel starts talking to the service once it exists; a
    // test first sets the server's mode or the stored token.
    AuthPanel* makePanel();

    std::unique_ptr<AccountsServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileTokenStore> m_tokens;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<AuthStore> m_auth;
    // Owns the panel as its parent, so resetting the window destroys the panel too.
    std::unique_ptr<QWidget> m_window;
};

// Builds a fresh server, token file and store for each test and each data row, but no panel.
void TestAuthPanel::init()
{
    m_server = std::make_unique<AccountsServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_tokens = std::make_unique<FileTokenStore>(m_dir->filePath(TokenStore::key()));
    m_client = std::make_unique<ServiceClient>(m_server->url(), *m_tokens);
    m_auth = std::make_unique<AuthStore>(*m_tokens);
}

// The window goes first because its panel refers to the store; the server outlives everything that
// may still talk to it.
void TestAuthPanel::cleanup()
{
    m_window.reset();
    m_auth.reset();
    m_client.reset();
    m_tokens.reset();
    m_dir.reset();
    m_server.reset();
}

AuthPanel* TestAuthPanel::makePanel()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The returned pointer is owned by the window and is valid until cleanup() or another
    // makePanel() call.
    auto* panel = new AuthPanel(*m_auth, m_window.get());
    layout->addWidget(panel);
    m_window->resize(1280, 800);
    // The window must really be shown: isVisible() and the focus checks depend on it.
    m_window->show();
    return panel;
}

void TestAuthPanel::salesTeamChoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("error");
    QTest::newRow("members") << 0 << true
                             << QStringList{"Select sales member (optional)", "Asha Rao - asha@team.in",
                                            "Vikram Shah - +919800000002", "Meera Iyer"}
                             << "";
    // With nobody to choose, the whole choice is hidden. A failure, in the next row, keeps it
    // visible with its prompt and shows the service's message.
    QTest::newRow("empty list") << 1 << false << QStringList{"Select sales member (optional)"} << "";
    QTest::newRow("failed") << 2 << true << QStringList{"Select sales member (optional)"} << "Sales team unavailable";
}

void TestAuthPanel::salesTeamChoice()
{
    QFETCH(int, mode);
    QFETCH(bool, visible);
    QFETCH(QStringList, entries);
    QFETCH(QString, error);
    // Has to be set before the panel is built, because the panel asks for the team on its own.
    m_server->salesTeamMode = mode;
    AuthPanel* panel = makePanel();
    auto* choice = child<QComboBox>(panel, "salesMember");
    QCOMPARE(choice->itemText(0), QStringLiteral("Loading members..."));
    child<QPushButton>(panel, "tabRegister")->click();
    QVERIFY(choice->isVisible()); // shown while loading
    // The first entry changes from the loading text to the prompt when the answer is in, whatever
    // the mode, so it marks the end of loading.
    QTRY_COMPARE(choice->itemText(0), entries.first());
    QStringList got;
    for (int i = 0; i < choice->count(); ++i)
        got << choice->itemText(i);
    QCOMPARE(got, entries);
    QCOMPARE(choice->isVisible(), visible);
    QCOMPARE(shown(panel, "salesTeamError"), error);

    if (mode == 0) {
        // The chosen member's id goes with the registration; no choice sends an empty text.
        child<QLineEdit>(panel, "regFullName")->setText(QStringLiteral("Neha"));
        // Entry 0 is the prompt, so index 1 is the first member, Asha Rao, whose id is 11.
        choice->setCurrentIndex(1);
        child<QPushButton>(panel, "registerButton")->click();
        QTRY_COMPARE(m_server->registers.load(), 1);
        QCOMPARE(m_server->last().value(QStringLiteral("salesMemberId")).toInt(), 11);
        // Waits for the first registration to finish on screen, not just on the server, before
        // starting the second.
        QTRY_COMPARE(panel->mode(), QStringLiteral("login"));
        child<QPushButton>(panel, "tabRegister")->click();
        choice->setCurrentIndex(0);
        child<QPushButton>(panel, "registerButton")->click();
        QTRY_COMPARE(m_server->registers.load(), 2);
        // A value holding an empty string differs from a missing key, which would read as
        // undefined. The field must therefore be sent even when nobody is chosen.
        QCOMPARE(m_server->last().value(QStringLiteral("salesMemberId")), QJsonValue(QString()));
    }
}

void TestAuthPanel::unverifiedSignInOffersResend()
{
    AuthPanel* panel = makePanel();
    auto* resend = child<QPushButton>(panel, "resendButton");
    child<QLineEdit>(panel, "identifier")->setText(QStringLiteral("new@shop.in"));
    QTest::keyClick(child<QLineEdit>(panel, "password"), Qt::Key_Return); // Enter submits
    QTRY_COMPARE(shown(panel, "authError"), QStringLiteral("Please verify your email before signing in."));
    QVERIFY(resend->isVisible());

    // Empty sign-in identifier: the registration e-mail is used.
    child<QLineEdit>(panel, "identifier")->clear();
    // The registration form is not on show here; its field still holds text the panel can fall
    // back on.
    child<QLineEdit>(panel, "regEmail")->setText(QStringLiteral("typed@shop.in"));
    resend->click();
    QCOMPARE(resend->text(), QStringLiteral("Sending..."));
    QVERIFY(!resend->isEnabled());
    // The address in the answer is the one the panel sent, which proves the fallback to the
    // registration field.
    QTRY_COMPARE(shown(panel, "infoLine"), QStringLiteral("Verification email sent to typed@shop.in"));
    qv::test::grabToPng(m_window.get(), QStringLiteral("auth-login-unverified"));
    QVERIFY(resend->isEnabled());
    QCOMPARE(resend->text(), QStringLiteral("Resend verification email"));
}

void TestAuthPanel::registrationNeedingVerification()
{
    AuthPanel* panel = makePanel();
    child<QPushButton>(panel, "tabRegister")->click();
    child<QLineEdit>(panel, "regFullName")->setText(QStringLiteral("Neha Gupta"));
    child<QLineEdit>(panel, "regEmail")->setText(QStringLiteral("neha@shop.in"));
    child<QLineEdit>(panel, "regPassword")->setText(QStringLiteral("Str0ng!Passw0rd"));
    child<QPushButton>(panel, "registerButton")->click();
    // Both submit buttons turn to their busy text, although just one was clicked, because they
    // follow the same busy state.
    QCOMPARE(child<QPushButton>(panel, "registerButton")->text(), QStringLiteral("Creating..."));
    QCOMPARE(child<QPushButton>(panel, "signInButton")->text(), QStringLiteral("Signing in..."));
    QTRY_COMPARE(panel->mode(), QStringLiteral("login"));
    // No message in the answer: the screen's own sentence.
    QCOMPARE(shown(panel, "infoLine"),
             QStringLiteral("Account created. Please check your email to verify before logging in."));
    // The answer carried a token, but an account that still needs verification must not be signed
    // in and the token must not be stored.
    QVERIFY(!m_auth->isAuthenticated());
    QCOMPARE(m_tokens->readToken(), QString());
}

void TestAuthPanel::emailFieldCheck()
{
    AuthPanel* panel = makePanel();
    child<QPushButton>(panel, "tabRegister")->click();
    auto* email = child<QLineEdit>(panel, "regEmail");
    // The cases are no @ at all, nothing after it, two of them, and a space in the name.
    for (const char* bad : {"neha", "neha@", "neha@@shop.in", "ne ha@shop.in"}) {
        email->setText(QString::fromLatin1(bad));
        child<QPushButton>(panel, "registerButton")->click();
        QVERIFY2(!shown(panel, "emailNotice").isEmpty(), bad);
        // Lets the notice be laid out and painted before the picture is taken.
        QCoreApplication::processEvents();
        qv::test::grabToPng(m_window.get(), QStringLiteral("auth-register-email-notice"));
        // A widget can have focus only in an active window, and some test platforms do not
        // activate windows; there the focus check is passed over.
        QVERIFY(email->hasFocus() || !m_window->isActiveWindow());
    }
    // Gives a request sent by mistake time to reach the server; a count read at once would be zero
    // either way.
    QTest::qWait(100);
    QCOMPARE(m_server->registers.load(), 0);
    QTest::keyClick(email, Qt::Key_Backspace); // editing clears the notice
    QCOMPARE(shown(panel, "emailNotice"), QString());
    email->clear(); // empty is allowed: phone-only registration
    child<QLineEdit>(panel, "regPhone")->setText(QStringLiteral("+919812345678"));
    child<QPushButton>(panel, "registerButton")->click();
    // Exactly one registration has arrived, so none of the four refused attempts was sent.
    QTRY_COMPARE(m_server->registers.load(), 1);
}

void TestAuthPanel::forgotThenReset()
{
    AuthPanel* panel = makePanel();
    child<QLineEdit>(panel, "identifier")->setText(QStringLiteral("ravi@shop.in"));
    child<QLineEdit>(panel, "password")->setText(QStringLiteral("old"));
    child<QPushButton>(panel, "forgotLink")->click();
    QCOMPARE(panel->mode(), QStringLiteral("forgot"));
    // The identifier typed for signing in is carried over to the recovery form.
    QCOMPARE(child<QLineEdit>(panel, "forgotIdentifier")->text(), QStringLiteral("ravi@shop.in"));
    // Recovery belongs to none of the three tabs, so none may look selected.
    for (const char* tab : {"tabLogin", "tabRegister", "tabAdmin"})
        QVERIFY(!child<QPushButton>(panel, tab)->property("active").toBool());

    // No delivery set up on the service: a failure, in red, in words for a shopkeeper.
    auto* send = child<QPushButton>(panel, "forgotButton");
    send->click();
    QCOMPARE(send->text(), QStringLiteral("Preparing..."));
    QTRY_VERIFY(send->isEnabled());
    const QString notSetUp = shown(panel, "forgotError");
    // The sentence must point to the administrator and must not name the service's settings; those
    // appear in the status box checked below.
    QVERIFY2(notSetUp.startsWith(QLatin1String("Password reset is not set up on this service."))
                 && notSetUp.contains(QLatin1String("administrator")) && !notSetUp.contains(QLatin1String("QUORVIX")),
             qPrintable(notSetUp));
    QCOMPARE(child<QLabel>(panel, "forgotError")->property("role").toString(), QStringLiteral("error"));
    QCOMPARE(shown(panel, "forgotSuccess"), QString());
    // Under it, what the service says is missing, as it says it.
    QVERIFY(child<QFrame>(panel, "providerStatus")->isVisibleTo(panel));
    QCOMPARE(shown(panel, "providerEmail"), QStringLiteral("Email: missing QUORVIX_SMTP_URL, QUORVIX_MAIL_FROM"));
    QCOMPARE(shown(panel, "providerSms"), QStringLiteral("SMS: missing SMS provider"));
    qv::test::grabToPng(m_window.get(), QStringLiteral("auth-forgot-not-set-up"));
    QTest::keyClick(child<QLineEdit>(panel, "forgotIdentifier"), Qt::Key_End); // not an edit: stays
    QCOMPARE(shown(panel, "forgotError"), notSetUp);
    // The added space counts as an edit although the identifier means the same, and the old error
    // goes.
    QTest::keyClicks(child<QLineEdit>(panel, "forgotIdentifier"), QStringLiteral(" ")); // an edit clears it
    QCOMPARE(shown(panel, "forgotError"), QString());

    // Read by the server at the next request, so the same form now gets a different answer.
    m_server->mailConfigured = true;
    QTest::keyClick(child<QLineEdit>(panel, "forgotIdentifier"), Qt::Key_Return);
    QTRY_COMPARE(shown(panel, "forgotSuccess"), QStringLiteral("If the account exists, a reset link is on its way."));
    QVERIFY(child<QFrame>(panel, "providerStatus")->isVisible());
    QCOMPARE(shown(panel, "providerEmail"), QStringLiteral("Email: configured"));
    // Only e-mail was switched on, so the SMS line must stay as it was.
    QCOMPARE(shown(panel, "providerSms"), QStringLiteral("SMS: missing SMS provider"));
    qv::test::grabToPng(m_window.get(), QStringLiteral("auth-forgot-provider-status"));
    QCOMPARE(panel->mode(), QStringLiteral("forgot"));

    child<QPushButton>(panel, "haveTokenLink")->click();
    QCOMPARE(panel->mode(), QStringLiteral("reset"));
    QVERIFY(!child<QFrame>(panel, "providerStatus")->isVisibleTo(panel));
    child<QLineEdit>(panel, "resetToken")->setText(QStringLiteral("tok-123"));
    child<QLineEdit>(panel, "newPassword")->setText(QStringLiteral("N3w!Password"));
    child<QLineEdit>(panel, "confirmPassword")->setText(QStringLiteral("N3w!Passw0rd"));
    child<QPushButton>(panel, "resetButton")->click();
    // The two entries differ in one character, a zero in place of the letter o. The mismatch is
    // found before anything is sent, which the wait and the zero count below confirm.
    QCOMPARE(shown(panel, "resetError"), QStringLiteral("Passwords do not match"));
    QTest::qWait(100);
    QCOMPARE(m_server->resets.load(), 0);

    // "Request another token" and back keep the typed token.
    child<QPushButton>(panel, "anotherTokenLink")->click();
    QCOMPARE(panel->mode(), QStringLiteral("forgot"));
    child<QPushButton>(panel, "haveTokenLink")->click();
    QCOMPARE(child<QLineEdit>(panel, "resetToken")->text(), QStringLiteral("tok-123"));
    // Leaving the form and coming back drops its error while keeping its fields.
    QCOMPARE(shown(panel, "resetError"), QString());

    child<QLineEdit>(panel, "confirmPassword")->setText(QStringLiteral("N3w!Password"));
    QTest::keyClick(child<QLineEdit>(panel, "confirmPassword"), Qt::Key_Return);
    QCOMPARE(child<QPushButton>(panel, "resetButton")->text(), QStringLiteral("Resetting..."));
    QTRY_COMPARE(panel->mode(), QStringLiteral("login"));
    QCOMPARE(m_server->resets.load(), 1);
    // The body must hold exactly these two keys, so the confirmation is not sent. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    QCOMPARE(m_server->last(), (QJsonObject{{QStringLiteral("token"), QStringLiteral("tok-123")},
                                            {QStringLiteral("password"), QStringLiteral("N3w!Password")}}));
    QCOMPARE(shown(panel, "infoLine"), QStringLiteral("Password updated. Sign in with your new password."));
    QCOMPARE(child<QLineEdit>(panel, "identifier")->text(), QStringLiteral("ravi@shop.in"));
    // The old password typed at the start is gone, while the identifier is kept ready for signing
    // in with the new one.
    QCOMPARE(child<QLineEdit>(panel, "password")->text(), QString());
    for (const char* f : {"resetToken", "newPassword", "confirmPassword"})
        QCOMPARE(child<QLineEdit>(panel, f)->text(), QString());
    // Typing the new password leaves the line in view: only a registration empties it.
    QTest::keyClicks(child<QLineEdit>(panel, "password"), QStringLiteral("N3w"));
    QCOMPARE(shown(panel, "infoLine"), QStringLiteral("Password updated. Sign in with your new password."));
}

void TestAuthPanel::signInBusyDuringRestore()
{
    // As at start: the screen shows before the restore can begin; the sales team waits for it.
    m_tokens->storeToken(QStringLiteral("expired"));
    // Marks the restore as pending before the panel exists, so the panel is busy from its first
    // moment.
    m_auth->beginRestore();
    AuthPanel* panel = makePanel();
    QCOMPARE(child<QPushButton>(panel, "signInButton")->text(), QStringLiteral("Signing in..."));
    QCOMPARE(child<QComboBox>(panel, "salesMember")->itemText(0), QStringLiteral("Loading members..."));
    QTest::qWait(100);
    // After 100 ms of running events there is still just the loading entry, so the team has not
    // been fetched.
    QCOMPARE(child<QComboBox>(panel, "salesMember")->count(), 1);
    qv::test::grabToPng(m_window.get(), QStringLiteral("auth-restoring"));
    // Sends the session check. The server holds its refusal for 400 ms, which leaves room for the
    // busy checks that follow.
    m_auth->restoreSession();
    auto* signIn = child<QPushButton>(panel, "signInButton");
    QCOMPARE(signIn->text(), QStringLiteral("Signing in..."));
    QVERIFY(!signIn->isEnabled());
    QTRY_VERIFY(signIn->isEnabled());
    QCOMPARE(signIn->text(), QStringLiteral("Sign in"));
    QCOMPARE(shown(panel, "authError"), QStringLiteral("Session expired. Please sign in again."));
    // The refused token is removed from the store, so the next start does not try it again.
    QCOMPARE(m_tokens->readToken(), QString());
    // The prompt and three members make four entries; the team is loaded even though the restore
    // failed.
    QTRY_COMPARE(child<QComboBox>(panel, "salesMember")->count(), 4);
    child<QPushButton>(panel, "tabAdmin")->click();
    QCOMPARE(signIn->text(), QStringLiteral("Sign in as admin"));
    // Administrators share the sign-in form, but without the link for a forgotten password.
    QVERIFY(!child<QPushButton>(panel, "forgotLink")->isVisible());
}

void TestAuthPanel::messagesBelongToTheirForm()
{
    AuthPanel* panel = makePanel();
    const QString verify = QStringLiteral("Please verify your email before signing in.");
    child<QLineEdit>(panel, "identifier")->setText(QStringLiteral("new@shop.in"));
    child<QPushButton>(panel, "signInButton")->click();
    QTRY_COMPARE(shown(panel, "authError"), verify);

    // Not on the other tab; still on its own until its form is edited.
    child<QPushButton>(panel, "tabRegister")->click();
    QCOMPARE(shown(panel, "registerError"), QString());
    child<QPushButton>(panel, "tabLogin")->click();
    QCOMPARE(shown(panel, "authError"), verify);
    // Real key events are used because setText() does not emit textEdited, the signal that marks a
    // change made by the user.
    QTest::keyClicks(child<QLineEdit>(panel, "password"), QStringLiteral("x"));
    QCOMPARE(shown(panel, "authError"), QString());
    QVERIFY(!child<QPushButton>(panel, "resendButton")->isVisible());

    // A refused registration: once, on the registration form only.
    const QString refused = QStringLiteral("Enter an email address or a phone number.");
    child<QPushButton>(panel, "tabRegister")->click();
    child<QLineEdit>(panel, "regFullName")->setText(QStringLiteral("refuse"));
    child<QPushButton>(panel, "registerButton")->click();
    QTRY_COMPARE(shown(panel, "registerError"), refused);
    int times = 0;
    // Looks at every label in the panel, so a second copy of the message anywhere visible would be
    // counted; each match adds 1.
    for (QLabel* l : panel->findChildren<QLabel*>())
        times += l->isVisible() && l->text() == refused;
    QCOMPARE(times, 1);
    child<QPushButton>(panel, "tabLogin")->click();
    QCOMPARE(shown(panel, "authError"), QString());
}

void TestAuthPanel::silentServiceReleasesButtons()
{
    // A service that accepts the connection and never answers.
    QTcpServer silent;
    // With no port given, the system picks a free one. Connections are accepted but nothing reads
    // or answers them.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    // Replaced before the panel is built, so the panel's requests go to the silent server.
    m_client = std::make_unique<ServiceClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), *m_tokens);
    // Short limits keep the test quick; the 5000 ms waits below leave ample room around them.
    m_client->setTimeouts(std::chrono::milliseconds(400), std::chrono::milliseconds(400));
    AuthPanel* panel = makePanel();
    auto* signIn = child<QPushButton>(panel, "signInButton");
    child<QLineEdit>(panel, "identifier")->setText(QStringLiteral("ravi@shop.in"));
    signIn->click();
    QCOMPARE(signIn->text(), QStringLiteral("Signing in..."));
    QVERIFY(!signIn->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(signIn->isEnabled(), 5000);
    QCOMPARE(signIn->text(), QStringLiteral("Sign in"));
    QCOMPARE(shown(panel, "authError"), kTimeoutMessage);

    child<QPushButton>(panel, "tabRegister")->click();
    auto* create = child<QPushButton>(panel, "registerButton");
    create->click();
    QCOMPARE(create->text(), QStringLiteral("Creating..."));
    // The same release must work on the registration form, with the timeout message shown there
    // and not under sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(create->isEnabled(), 5000);
    QCOMPARE(shown(panel, "registerError"), kTimeoutMessage);
    qv::test::grabToPng(m_window.get(), QStringLiteral("auth-register-timeout"));
}

void TestAuthPanel::firstFieldFocused()
{
    AuthPanel* panel = makePanel();
    // The window's own focusWidget() is compared instead of hasFocus(), since it also works when
    // the window is not active. The wait allows for focus being set after the window is shown.
    QTRY_COMPARE(m_window->focusWidget(), child<QWidget>(panel, "identifier"));
    child<QPushButton>(panel, "tabRegister")->click();
    QCOMPARE(m_window->focusWidget(), child<QWidget>(panel, "regFullName"));
    child<QPushButton>(panel, "tabAdmin")->click();
    // The admin tab uses the same identifier field as the ordinary sign-in, so focus returns to
    // it.
    QCOMPARE(m_window->focusWidget(), child<QWidget>(panel, "identifier"));
}

void TestAuthPanel::pictures()
{
    AuthPanel* panel = makePanel();
    // Waits for the full team, so the registration pictures show the loaded choice and not the
    // loading text.
    QTRY_COMPARE(child<QComboBox>(panel, "salesMember")->count(), 4);
    for (const QSize size : {QSize(1280, 800), QSize(1024, 640)}) {
        m_window->resize(size);
        // Gives "-1280x800" for the first size, so its login picture is named auth-login-1280x800.
        // Five modes at two sizes make ten pictures.
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        for (const char* mode : {"login", "admin", "register", "forgot", "reset"}) {
            panel->setMode(QString::fromLatin1(mode));
            // Lets the new mode and size settle in layout and painting before the grab.
            QTest::qWait(20);
            QVERIFY(!qv::test::grabToPng(m_window.get(), QStringLiteral("auth-%1%2").arg(QLatin1String(mode), suffix)).isEmpty());
        }
    }
}

QTEST_MAIN(TestAuthPanel)
#include "tst_auth_panel.moc"
