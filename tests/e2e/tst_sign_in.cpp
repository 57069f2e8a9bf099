// The sign-in screen inside the root view against the real service: register, sign in, fail to
// sign in, restore at start, verify by e-mail and reset a password.
#include "app/App.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthPanel.h"
#include "session/AuthStore.h"
#include "support/ApiClient.h"
#include "support/SmtpSink.h"
#include "support/TestService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Long enough for the service's minimum of 10 characters, which the registration test runs into
// with a shorter one.
const QString kPassword = QStringLiteral("Ledger#2024ok");

// One desktop session: token store, client, session store and root view on a running service.
struct Desktop {
    // Declared before tokens, whose initialiser asks it for a path; members are initialised in
    // order of declaration.
    QTemporaryDir dir;
    FileTokenStore tokens{dir.filePath(TokenStore::key())};
    std::unique_ptr<ServiceClient> client;
    std::unique_ptr<AuthStore> auth;
    std::unique_ptr<App> app;

    explicit Desktop(const QString& baseUrl, const QString& tokenDir = {})
    {
        // The store is replaced before client and auth are built from it. A caller's folder
        // outlives this object, so a later Desktop on the same folder finds the token again.
        if (!tokenDir.isEmpty())
            tokens = FileTokenStore(tokenDir + QLatin1Char('/') + TokenStore::key());
        // Neither AuthStore nor App takes the client as an argument; it is built before both and
        // released after both.
        client = std::make_unique<ServiceClient>(QUrl(baseUrl), tokens);
        auth = std::make_unique<AuthStore>(tokens);
        app = std::make_unique<App>(*auth);
        app->resize(1280, 800);
        // Without a shown window, isVisible() would be false for every child and the checks on the
        // resend button would mean nothing.
        app->show();
    }
    // Releases in reverse order of construction: App was built on *auth, so the store must still
    // exist while the view is torn down.
    ~Desktop()
    {
        app.reset();
        auth.reset();
        client.reset();
    }

    // Null as soon as another view is current, so QVERIFY(d.panel()) also tests that the sign-in
    // screen is showing.
    AuthPanel* panel() const { return qobject_cast<AuthPanel*>(app->currentView()); }
    // Searches the sign-in screen at any depth and gives null once a session is open. Callers that
    // use the result directly rely on the screen being current.
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        AuthPanel* p = panel();
        return p ? p->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // A missing, hidden or blank label gives the same empty string, so isEmpty() means that the
    // user sees no message. Visibility is judged relative to the panel, not to the window.
    QString line(const char* name) const
    {
        auto* l = find<QLabel>(name);
        return l && l->isVisibleTo(panel()) ? l->text() : QString();
    }
    // Replaces the old text and sends real key events, so the field's own input handling takes
    // part. A failed check marks the test as failed and leaves just this helper.
    void type(const char* name, const QString& text) const
    {
        auto* e = find<QLineEdit>(name);
        QVERIFY2(e, name);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void click(const char* name) const
    {
        auto* b = find<QPushButton>(name);
        QVERIFY2(b, name);
        // click() on a disabled button silently does nothing; without this check the test would
        // fail later, on a wait that names no cause.
        QVERIFY2(b->isEnabled(), name);
        b->click();
    }
    // Comparing by class name spares the tests the header of the workspace view:
    // "qv::SalesDashboard" becomes "SalesDashboard".
    QString viewClass() const
    {
        return QString::fromLatin1(app->currentView()->metaObject()->className()).remove(QStringLiteral("qv::"));
    }
};

// Drops scheme and host, since ApiClient already has the base address. The query stays encoded:
// token=a%2Bb must not turn into a plus sign on the way.
QString localPart(const QString& link)
{
    const QUrl url(link);
    return url.path() + QLatin1Char('?') + url.query(QUrl::FullyEncoded);
}

} // namespace

// Each slot starts its own service and its own desktop, so no account or token passes from one to
// another.
class TestSignIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerSignOutAndSignIn();
    void restoreAtStart();
    void verifyByEmailAndResetPassword();
};

void TestSignIn::registerSignOutAndSignIn()
{
    TestService svc;
    QV_START_SERVICE(svc);
    Desktop d(svc.baseUrl());
    // Has to be attached before the first sign-in, because a spy records nothing that was emitted
    // earlier.
    QSignalSpy signedIn(d.app.get(), &App::ordinaryUserSignedIn);
    QVERIFY(d.panel());
    // The real service has no sales team yet: the choice stays hidden.
    QTRY_VERIFY(!d.find<QComboBox>("salesMember")->isVisibleTo(d.panel()) && d.find<QComboBox>("salesMember")->itemText(0)
                == QLatin1String("Select sales member (optional)"));

    // A weak password: the service's message in the form, nobody signed in.
    d.click("tabRegister");
    d.type("regFullName", QStringLiteral("Ravi Kumar"));
    d.type("regEmail", QStringLiteral("ravi@example.test"));
    d.type("regPhone", QStringLiteral("+91 98450 11111"));
    d.type("regPassword", QStringLiteral("short"));
    d.click("registerButton");
    QTRY_VERIFY(d.line("registerError").contains(QLatin1String("at least 10 characters")));
    QCOMPARE(d.panel()->mode(), QStringLiteral("register"));

    // Without e-mail set up the service signs the new user in at once.
    d.type("regPassword", kPassword);
    // Return in the last field must submit the form just as the button did above.
    QTest::keyClick(d.find<QLineEdit>("regPassword"), Qt::Key_Return);
    // The answer arrives through the event loop, so the QTRY macros keep it running until the view
    // changes or the time runs out.
    QTRY_COMPARE(d.viewClass(), QStringLiteral("SalesDashboard"));
    QCOMPARE(signedIn.count(), 1);
    QCOMPARE(d.auth->user().value(QStringLiteral("email")).toString(), QStringLiteral("ravi@example.test"));
    QVERIFY(!d.tokens.readToken().isEmpty());

    // The checks that follow do not wait: the view must have changed and the token be gone when
    // logout() returns.
    d.auth->logout();
    QVERIFY(d.panel());
    QCOMPARE(d.tokens.readToken(), QString());

    // Wrong password: one message, the screen usable again.
    d.type("identifier", QStringLiteral("ravi@example.test"));
    d.type("password", QStringLiteral("Wrong#Pass2024"));
    d.click("signInButton");
    // Read before the event loop runs again, so the button must change its text within the click
    // itself.
    QCOMPARE(d.find<QPushButton>("signInButton")->text(), QStringLiteral("Signing in..."));
    QTRY_VERIFY(!d.line("authError").isEmpty());
    QVERIFY(d.find<QPushButton>("signInButton")->isEnabled());
    // Resending belongs to unverified accounts; a wrong password must not offer it.
    QVERIFY(!d.find<QPushButton>("resendButton")->isVisible());
    QVERIFY(!d.auth->isAuthenticated());

    // By phone number, with Enter.
    d.type("identifier", QStringLiteral("9845011111"));
    // The number was registered with country code and spaces; the ten bare digits must find the
    // same account.
    d.type("password", kPassword);
    QTest::keyClick(d.find<QLineEdit>("password"), Qt::Key_Return);
    QTRY_COMPARE(d.viewClass(), QStringLiteral("SalesDashboard"));
    // The failed attempt in between emitted nothing: one signal from registering, one from this
    // sign-in.
    QCOMPARE(signedIn.count(), 2);
}

void TestSignIn::restoreAtStart()
{
    TestService svc;
    QV_START_SERVICE(svc);
    // Lives longer than the desktops below, which stand for successive program starts on one user
    // profile.
    QTemporaryDir profile;
    {
        // The block ends this session without logout(), which would remove the token that the next
        // start needs.
        Desktop first(svc.baseUrl(), profile.path());
        first.click("tabRegister");
        first.type("regFullName", QStringLiteral("Asha"));
        first.type("regEmail", QStringLiteral("asha@example.test"));
        first.type("regPassword", kPassword);
        first.click("registerButton");
        QTRY_VERIFY(first.auth->isAuthenticated());
    }

    // The next start finds the stored token and opens the workspace.
    {
        Desktop next(svc.baseUrl(), profile.path());
        // Restoring begins here and not in the Desktop constructor; the other tests leave it out
        // and start at an idle form.
        next.app->start();
        QCOMPARE(next.find<QPushButton>("signInButton")->text(), QStringLiteral("Signing in..."));
        QTRY_COMPARE(next.viewClass(), QStringLiteral("SalesDashboard"));
        QCOMPARE(next.auth->user().value(QStringLiteral("fullName")).toString(), QStringLiteral("Asha"));
    }

    // A token the service does not know: sign-in screen with the service's message, token gone.
    FileTokenStore(profile.filePath(TokenStore::key())).storeToken(QStringLiteral("not-a-session"));
    Desktop stale(svc.baseUrl(), profile.path());
    stale.app->start();
    QTRY_VERIFY(!stale.line("authError").isEmpty());
    QVERIFY(stale.panel());
    QCOMPARE(stale.auth->status(), QStringLiteral("idle"));
    // The refused token must be erased, or each later start would fail in the same way.
    QCOMPARE(stale.tokens.readToken(), QString());
}

void TestSignIn::verifyByEmailAndResetPassword()
{
    SmtpSink sink;
    QVERIFY(sink.isListening());
    TestService svc;
    // Mail settings must be in place before the service starts.
    svc.config().smtpUrl = sink.url();
    svc.config().mailFrom = QStringLiteral("Quorvix <billing@example.test>");
    QV_START_SERVICE(svc);
    Desktop d(svc.baseUrl());

    d.click("tabRegister");
    d.type("regFullName", QStringLiteral("Meera Iyer"));
    d.type("regEmail", QStringLiteral("meera@example.test"));
    d.type("regPassword", kPassword);
    d.click("registerButton");
    // With mail configured, registering leads back to the sign-in form instead of opening a
    // session, unlike in the first test.
    QTRY_COMPARE(d.panel()->mode(), QStringLiteral("login"));
    QVERIFY(!d.line("infoLine").isEmpty());
    QVERIFY(!d.auth->isAuthenticated());

    // Signing in before verifying offers the resend button; with no sign-in identifier it uses the
    // registration e-mail.
    d.type("identifier", QStringLiteral("MEERA@example.test"));
    d.type("password", kPassword);
    d.click("signInButton");
    // The refusal names the missing verification, so the address in capitals and the password were
    // both accepted.
    QTRY_VERIFY(d.line("authError").contains(QLatin1String("verify your email"), Qt::CaseInsensitive));
    QVERIFY(d.find<QPushButton>("resendButton")->isVisible());
    // With this field empty, the address can come only from the registration form filled in above.
    d.find<QLineEdit>("identifier")->clear();
    d.click("resendButton");
    QTRY_VERIFY(d.find<QPushButton>("resendButton")->isEnabled());
    QVERIFY(!d.line("infoLine").isEmpty());
    // The first message came from registering, the second from the resend button; the link of the
    // second is followed below.
    auto mails = sink.waitForMessages(2);
    QCOMPARE(mails.size(), size_t(2));
    // Stands in for the browser that opens the mailed link; the desktop session takes no part in
    // it.
    ApiClient api(svc.baseUrl());
    QCOMPARE(api.get(localPart(SmtpSink::firstLink(mails[1].body))).status, 200);

    // Forgot password: the identifier follows from the sign-in form.
    d.type("identifier", QStringLiteral("meera@example.test"));
    d.click("forgotLink");
    QCOMPARE(d.find<QLineEdit>("forgotIdentifier")->text(), QStringLiteral("meera@example.test"));
    d.click("forgotButton");
    QTRY_VERIFY(!d.line("forgotSuccess").isEmpty());
    QCOMPARE(d.line("providerEmail"), QStringLiteral("Email: configured"));
    QCOMPARE(d.line("providerSms"), QStringLiteral("SMS: missing SMS provider (not supported by this service yet)")); // the service's own list
    // The success line can appear before the mail has left the service, and messages() is read
    // without waiting.
    svc.flushMail();
    mails = sink.messages();
    QCOMPARE(mails.size(), size_t(3));
    const QString resetToken = SmtpSink::firstToken(mails[2].body);
    QVERIFY(!resetToken.isEmpty());

    d.click("haveTokenLink");
    d.type("resetToken", resetToken);
    d.type("newPassword", QStringLiteral("Fresh#Pass2025"));
    d.type("confirmPassword", QStringLiteral("Fresh#Pass2025"));
    d.click("resetButton");
    QTRY_COMPARE(d.panel()->mode(), QStringLiteral("login"));
    QVERIFY(!d.line("infoLine").isEmpty());
    // The old password must not linger in the form, while the identifier stays for the next
    // sign-in.
    QCOMPARE(d.find<QLineEdit>("password")->text(), QString());
    QCOMPARE(d.find<QLineEdit>("identifier")->text(), QStringLiteral("meera@example.test"));

    // The token is single-use: a second reset shows the service's refusal.
    d.click("forgotLink");
    d.click("haveTokenLink");
    d.type("resetToken", resetToken);
    d.type("newPassword", QStringLiteral("Other#Pass2025"));
    d.type("confirmPassword", QStringLiteral("Other#Pass2025"));
    d.click("resetButton");
    QTRY_VERIFY(!d.line("resetError").isEmpty());
    QCOMPARE(d.panel()->mode(), QStringLiteral("reset"));

    d.click("tabLogin");
    // The identifier is still filled in from before. Success with this password shows that the
    // refused second reset changed nothing.
    d.type("password", QStringLiteral("Fresh#Pass2025"));
    d.click("signInButton");
    QTRY_COMPARE(d.viewClass(), QStringLiteral("SalesDashboard"));
}

QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"
