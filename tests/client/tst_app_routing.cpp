// The root view's routing and session reactions, with users of any shape issued by a small accounts
// server of the test's own (the identifier of a sign-in is the user record to issue).
#include "app/App.h"
#include "shell/ScreenView.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthPanel.h"
#include "session/AuthStore.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <memory>
#include <thread>

using namespace qv;

namespace {

// Stands in for the accounts service without keeping any users: the identifier typed at sign-in is
// itself a JSON user record, which comes back as the signed-in user. The token carries the same
// record, so a later session check can answer from the token alone.
class AccountsServer {
public:
    AccountsServer()
    {
        // Turns off Nagle's algorithm, so small replies go out at once instead of waiting to be
        // joined with later data.
        m_http.set_tcp_nodelay(true);
        m_http.Post("/api/auth/login", [](const httplib::Request& req, httplib::Response& res) {
            const QJsonObject in = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
            const QByteArray user = in.value(QStringLiteral("identifier")).toString().toUtf8();
            // The token is the record's UTF-8 text in base64, so a record starting {"id" gives a
            // token starting eyJp. Base64 is plain ASCII, which makes the Latin-1 conversion
            // lossless and the token fit for a header.
            const QJsonObject out{{QStringLiteral("token"), QString::fromLatin1(user.toBase64())},
                                  {QStringLiteral("user"), QJsonDocument::fromJson(user).object()}};
            res.set_content(QJsonDocument(out).toJson().toStdString(), "application/json");
        });
        m_http.Get("/api/auth/me", [](const httplib::Request& req, httplib::Response& res) {
            // Skips the seven characters of "Bearer ", then undoes the base64 from the login
            // handler. Without the header the token is empty and the answer holds an empty user
            // object.
            const QByteArray token = QByteArray::fromStdString(req.get_header_value("Authorization")).mid(7);
            const QJsonObject out{{QStringLiteral("user"), QJsonDocument::fromJson(QByteArray::fromBase64(token)).object()}};
            res.set_content(QJsonDocument(out).toJson().toStdString(), "application/json");
        });
        m_http.Get("/api/sales-team", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"salesTeam":[]})", "application/json");
        });
        // The system picks a free port, so runs side by side do not collide. Binding happens
        // before the thread starts, so the port is known by the time url() is called.
        m_port = m_http.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped, hence a thread of its own.
        m_thread = std::thread([this] { m_http.listen_after_bind(); });
        // Returning before the loop runs would let a short test reach the destructor too early,
        // where stop() may have nothing to stop and join() would then wait.
        while (!m_http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AccountsServer()
    {
        // stop() makes listen_after_bind() return, which lets join() finish. The join is required:
        // destroying a std::thread that is still joinable ends the program.
        m_http.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};

const char* kReportsOnly = R"({"id":1,"role":"user","menuPermissions":["reports"]})";
// Has no menuPermissions key at all, unlike the next record, whose list is present but empty. The
// routing rows expect both to fall back to a default set of screens.
const char* kNoPermissions = R"({"id":2,"role":"user"})";
const char* kEmptyPermissions = R"({"id":3,"role":"user","menuPermissions":[]})";
// The list names just one screen, so a test can tell that the role decides what an administrator
// sees and not the list.
const char* kAdmin = R"({"id":4,"role":"admin","menuPermissions":["reports"]})";

} // namespace

// Each test drives a real App over a real AuthStore, with sign-ins going over HTTP to the local
// server. The checks read the active screen key, the class of the current view and the inputs that
// view was given.
class TestAppRouting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void resolvesRequests_data();
    void resolvesRequests();
    void ewayTargetNumber();
    void viewKeptOrReplaced();
    void viewsRaiseNavigate();
    void sessionReactions();
    void adminThenOrdinaryUser();
    void restoreAtStart();
    void permissionsChangeReResolves();

private:
    void signIn(const char* user);
    // The meta-object reports the class with its namespace, such as qv::SalesDashboard; the prefix
    // is removed so that the tables can hold bare names.
    QString viewClass() const
    {
        return QString::fromLatin1(m_app->currentView()->metaObject()->className()).remove(QStringLiteral("qv::"));
    }

    // Declared in order of dependence: the client needs the server's address and the token store,
    // and App holds on to the AuthStore. Implicit destruction runs in reverse, as cleanup() does
    // by hand.
    std::unique_ptr<AccountsServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileTokenStore> m_tokens;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<App> m_app;
};

// Qt Test runs this before each test function and before each data row, so no row sees a session
// or token left by another.
void TestAppRouting::init()
{
    m_server = std::make_unique<AccountsServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_tokens = std::make_unique<FileTokenStore>(m_dir->filePath(TokenStore::key()));
    // The address is fixed when the client is built, so the server must already have its port.
    m_client = std::make_unique<ServiceClient>(m_server->url(), *m_tokens);
    m_auth = std::make_unique<AuthStore>(*m_tokens);
    m_app = std::make_unique<App>(*m_auth);
}

// Takes things down from the user to the used: the view goes before the store it refers to, and
// the server goes last.
void TestAppRouting::cleanup()
{
    m_app.reset();
    m_auth.reset();
    m_client.reset();
    m_tokens.reset();
    m_dir.reset();
    m_server.reset();
}

// Signs in through the store and returns once the login has completed, so callers can check App's
// state straight away.
void TestAppRouting::signIn(const char* user)
{
    bool done = false;
    m_auth->login(QString::fromLatin1(user), QStringLiteral("pw")).then([&](const QJsonObject&) { done = true; });
    // qWaitFor runs the event loop while it polls, which is what lets the reply arrive; it returns
    // as soon as the flag is set, or gives up after ten seconds.
    QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
    QVERIFY(m_auth->isAuthenticated());
}

// Columns are the user record, the screen asked for, the screen that must become active, the view
// class, and the document type given to the view. An empty document type also covers views that
// have no such property.
void TestAppRouting::resolvesRequests_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("documentType");
    // A screen outside the user's list gives way to one the list does allow, here reports. The
    // document-like screens below follow the same rule.
    QTest::newRow("reports only: sales") << kReportsOnly << "sales" << "reports" << "ReportsDashboard" << "";
    QTest::newRow("reports only: quotations") << kReportsOnly << "quotations" << "reports" << "ReportsDashboard" << "";
    QTest::newRow("reports only: eway") << kReportsOnly << "eway-bills" << "reports" << "ReportsDashboard" << "";
    QTest::newRow("reports only: receipts") << kReportsOnly << "receipts" << "reports" << "ReportsDashboard" << "";
    QTest::newRow("reports only: purchases") << kReportsOnly << "purchases" << "reports" << "ReportsDashboard" << "";
    // Receipts and quotations have no view class of their own: the SalesDashboard serves them,
    // told apart by documentType. Plain sales leaves that type empty.
    QTest::newRow("defaults: receipts") << kNoPermissions << "receipts" << "receipts" << "SalesDashboard" << "receipt";
    QTest::newRow("defaults: purchases") << kNoPermissions << "purchases" << "purchases" << "PurchasesDashboard" << "";
    // The company page opens although the list names just reports, so it does not depend on the
    // menu permissions.
    QTest::newRow("reports only: company") << kReportsOnly << "company" << "company" << "CompanyDetailsPage" << "";
    QTest::newRow("no permissions: kacha") << kNoPermissions << "kacha" << "sales" << "SalesDashboard" << "";
    // An empty list acts like a missing one: quotations, two rows down, is still allowed, while
    // barcode, analytics and kacha are not among the defaults and lead to sales.
    QTest::newRow("empty list: barcode") << kEmptyPermissions << "barcode" << "sales" << "SalesDashboard" << "";
    QTest::newRow("empty list: analytics") << kEmptyPermissions << "analytics" << "sales" << "SalesDashboard" << "";
    QTest::newRow("empty list: quotations") << kEmptyPermissions << "quotations" << "quotations" << "SalesDashboard" << "quotation";
    // Kacha opens when the list names it, in contrast to the fallback to sales above.
    QTest::newRow("named kacha") << R"({"role":"user","menuPermissions":["sales","kacha"]})" << "kacha" << "kacha"
                                 << "SalesDashboard" << "kacha";
    QTest::newRow("named analytics") << R"({"role":"user","menuPermissions":["analytics"]})" << "analytics"
                                     << "analytics" << "BarcodeAnalytics" << "";
    // A key the routing does not know is not treated as forbidden: it stays active, and the
    // SalesDashboard is shown for it.
    QTest::newRow("unknown key kept") << kReportsOnly << "nowhere" << "nowhere" << "SalesDashboard" << "";
    QTest::newRow("vendors") << kNoPermissions << "vendors" << "vendors" << "CustomerDashboard" << "";
    // The stock ledger hangs on the inventory permission. A list of just "inventory" opens it in
    // the next row without naming it.
    QTest::newRow("stock ledger needs inventory") << kReportsOnly << "stock-ledger" << "reports" << "ReportsDashboard" << "";
    QTest::newRow("stock ledger with inventory") << R"({"role":"user","menuPermissions":["inventory"]})" << "stock-ledger"
                                                 << "stock-ledger" << "StockLedger" << "";
}

void TestAppRouting::resolvesRequests()
{
    QFETCH(QString, user);
    QFETCH(QString, requested);
    QFETCH(QString, active);
    QFETCH(QString, view);
    QFETCH(QString, documentType);
    // The temporary UTF-8 array lives until the end of the full expression, so the pointer stays
    // valid for the whole call.
    signIn(user.toUtf8().constData());
    m_app->navigate(requested);
    QCOMPARE(m_app->activeScreen(), active);
    QCOMPARE(viewClass(), view);
    // Properties are read by name, so the test needs no header for the view classes. A property
    // that does not exist reads as an invalid variant, which turns into an empty string.
    QCOMPARE(m_app->currentView()->property("activeScreen").toString(), active);
    QCOMPARE(m_app->currentView()->property("documentType").toString(), documentType);
}

void TestAppRouting::ewayTargetNumber()
{
    signIn(kNoPermissions);
    // Asks for the current view on each call, because navigate() may have replaced the widget
    // since the last one.
    auto target = [this] { return m_app->currentView()->property("targetInvoiceNumber").toString(); };
    m_app->navigate(QStringLiteral("eway-bills"), QJsonObject{{QStringLiteral("invoiceNumber"), QStringLiteral("INV/7")}});
    QCOMPARE(viewClass(), QStringLiteral("EWayBillsDashboard"));
    QCOMPARE(target(), QStringLiteral("INV/7"));
    m_app->navigate(QStringLiteral("eway-bills"));
    // Asking for the same screen again without parameters clears the earlier number instead of
    // keeping INV/7.
    QCOMPARE(target(), QString());

    m_app->navigate(QStringLiteral("eway-bills"), QJsonObject{{QStringLiteral("invoiceNumber"), QStringLiteral("INV-9")}});
    m_app->navigate(QStringLiteral("products"), QJsonObject{{QStringLiteral("invoiceNumber"), QStringLiteral("INV-9")}});
    // The products screen takes no invoice number, so the one passed is dropped. It must not come
    // back on the next visit to the e-way bills either.
    QCOMPARE(m_app->targetInvoiceNumber(), QString());
    m_app->navigate(QStringLiteral("eway-bills"));
    QCOMPARE(target(), QString());

    // A register opens on a document another screen names (the GST returns' checks).
    m_app->navigate(QStringLiteral("sales"), QJsonObject{{QStringLiteral("invoiceNumber"), QStringLiteral("INV-9")}});
    QCOMPARE(m_app->targetInvoiceNumber(), QStringLiteral("INV-9"));
    m_app->navigate(QStringLiteral("receipts"));
    // Sales and receipts share one view, yet the number belongs to a single navigation and goes
    // with the next one.
    QCOMPARE(m_app->targetInvoiceNumber(), QString());
}

void TestAppRouting::viewKeptOrReplaced()
{
    signIn(kNoPermissions);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("sales"));
    // QPointer turns null when the widget is destroyed, which the later checks use to see that a
    // replaced view is really gone.
    QPointer<QWidget> sales = m_app->currentView();
    // The trailing underscore is needed because register is a reserved word in C++.
    auto* register_ = qobject_cast<ScreenView*>(sales.data());
    QVERIFY(register_);
    QSignalSpy inputs(register_, &ScreenView::inputsChanged);

    // Same view: kept, inputs follow.
    for (const char* key : {"quotations", "receipts", "sales"}) {
        m_app->navigate(QString::fromLatin1(key));
        QCOMPARE(m_app->currentView(), sales.data());
    }
    // Three navigations must each tell the kept view about its new inputs. The check is a minimum,
    // since one navigation may signal more than once.
    QVERIFY(inputs.count() >= 3);
    QCOMPARE(register_->documentType(), QString());

    m_app->navigate(QStringLiteral("products"));
    QPointer<QWidget> products = m_app->currentView();
    QCOMPARE(viewClass(), QStringLiteral("ProductsDashboard"));
    QTRY_VERIFY(sales.isNull()); // the register is discarded with its state
    m_app->navigate(QStringLiteral("inventory"));
    QCOMPARE(m_app->currentView(), products.data());
    m_app->navigate(QStringLiteral("customers"));
    QPointer<QWidget> parties = m_app->currentView();
    m_app->navigate(QStringLiteral("vendors"));
    QCOMPARE(m_app->currentView(), parties.data());
    QTRY_VERIFY(products.isNull());
}

void TestAppRouting::viewsRaiseNavigate()
{
    signIn(kNoPermissions);
    auto* view = qobject_cast<ScreenView*>(m_app->currentView());
    QVERIFY(view);
    // Emitting the signal from outside plays the part of a click inside the view. App reacts
    // before the emit returns, so the checks need no waiting.
    Q_EMIT view->navigate(QStringLiteral("eway-bills"), QJsonObject{{QStringLiteral("invoiceNumber"), QStringLiteral("A1")}});
    QCOMPARE(m_app->activeScreen(), QStringLiteral("eway-bills"));
    QCOMPARE(m_app->targetInvoiceNumber(), QStringLiteral("A1"));
    // A view being replaced may raise it from its own slot: it is still safe to use afterwards.
    auto* eway = qobject_cast<ScreenView*>(m_app->currentView());
    // The e-way bills view is replaced while its own signal is still being delivered. Kacha is not
    // among this user's default screens, so the request ends at sales.
    Q_EMIT eway->navigate(QStringLiteral("kacha"), {});
    QCOMPARE(m_app->activeScreen(), QStringLiteral("sales"));
}

void TestAppRouting::sessionReactions()
{
    // The spies are attached before the first sign-in, so their counts cover the whole session
    // history of this test.
    QSignalSpy initialized(m_app.get(), &App::ordinaryUserSignedIn);
    QSignalSpy reset(m_app.get(), &App::draftShouldReset);
    QVERIFY(qobject_cast<AuthPanel*>(m_app->currentView()));

    signIn(kNoPermissions);
    QCOMPARE(initialized.count(), 1);
    QCOMPARE(reset.count(), 0);
    m_app->navigate(QStringLiteral("expenses"));
    QCOMPARE(viewClass(), QStringLiteral("ExpensesDashboard"));
    // A profile change is not a new sign-in.
    m_auth->updateUserProfile(QJsonObject{{QStringLiteral("companyName"), QStringLiteral("Ravi Traders")}});
    QCOMPARE(initialized.count(), 1);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("expenses"));

    m_auth->logout();
    // One sign-out gives one draft reset and takes the active screen from expenses back to sales.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("sales"));
    auto* panel = qobject_cast<AuthPanel*>(m_app->currentView());
    QVERIFY(panel);
    QCOMPARE(panel->mode(), QStringLiteral("login"));

    signIn(kNoPermissions);
    // The same user signing in again counts as a new sign-in, so the total goes from 1 to 2.
    QCOMPARE(initialized.count(), 2);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("sales"));
    QCOMPARE(viewClass(), QStringLiteral("SalesDashboard"));
}

void TestAppRouting::adminThenOrdinaryUser()
{
    QSignalSpy initialized(m_app.get(), &App::ordinaryUserSignedIn);
    QSignalSpy reset(m_app.get(), &App::draftShouldReset);
    signIn(kAdmin);
    QCOMPARE(viewClass(), QStringLiteral("AdminDashboard"));
    // An administrator's sign-in asks for the draft to be reset and does not announce an ordinary
    // user; for an ordinary user it is the other way round.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(initialized.count(), 0);
    // The active screen is ignored for an administrator.
    m_app->navigate(QStringLiteral("expenses"));
    QCOMPARE(viewClass(), QStringLiteral("AdminDashboard"));

    m_auth->logout();
    QCOMPARE(reset.count(), 2);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("sales"));
    signIn(kReportsOnly);
    QCOMPARE(initialized.count(), 1);
    // Neither the administrator's request for expenses nor the sales screen set at sign-out
    // survives: this user's list allows reports.
    QCOMPARE(m_app->activeScreen(), QStringLiteral("reports"));
    QCOMPARE(viewClass(), QStringLiteral("ReportsDashboard"));
}

void TestAppRouting::restoreAtStart()
{
    // Stores a token in the form the login handler issues, so the session check can decode the
    // user from it. It must be in place before start() looks for one.
    m_tokens->storeToken(QString::fromLatin1(QByteArray(kReportsOnly).toBase64()));
    QSignalSpy initialized(m_app.get(), &App::ordinaryUserSignedIn);
    m_app->start();
    QVERIFY(qobject_cast<AuthPanel*>(m_app->currentView())); // until the session is known
    // The reply needs the event loop, which QTRY_COMPARE runs while it polls.
    QTRY_COMPARE(initialized.count(), 1);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("reports"));
    QCOMPARE(viewClass(), QStringLiteral("ReportsDashboard"));
}

void TestAppRouting::permissionsChangeReResolves()
{
    signIn(kNoPermissions);
    m_app->navigate(QStringLiteral("expenses"));
    m_auth->updateUserProfile(QJsonObject{{QStringLiteral("menuPermissions"), QJsonArray{QStringLiteral("vendors")}}});
    // The new list no longer allows expenses, so the active screen moves to vendors at once,
    // without another navigate() or a new sign-in.
    QCOMPARE(m_app->activeScreen(), QStringLiteral("vendors"));
    QCOMPARE(viewClass(), QStringLiteral("CustomerDashboard"));
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here as well.
QTEST_MAIN(TestAppRouting)
#include "tst_app_routing.moc"
