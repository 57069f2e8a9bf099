// Menu permissions held by the service on both databases: what a user granted some menus may read
// and write, administrators and owners without a saved list, the desktop's own service where the
// one business holds every menu, the keys named on every answer, sessions ended by an
// administrator, changes seen at once by a second service process, and every route of the service
// belonging to a menu.
#include "api/Registry.h"
#include "db/Database.h"
#include "db/Migrations.h"
#include "http/Http.h"
#include "rules/MenuKeys.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv::test;
namespace srv = qv::server;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

QJsonObject invoiceBody(const QString& number)
{
    QJsonObject payload = json(R"({"documentType": "invoice", "client": {"name": "Acme"},
        "invoice": {"issueDate": "2026-04-20", "status": "Sent"}, "payment": {"taxRate": 18},
        "items": [{"id": "a1", "productName": "Design", "quantity": 1, "rate": 500}]})");
    QJsonObject invoice = payload.value(QStringLiteral("invoice")).toObject();
    invoice.insert(QStringLiteral("number"), number);
    payload.insert(QStringLiteral("invoice"), invoice);
    return {{QStringLiteral("payload"), payload}};
}

QJsonObject bodyFor(const QString& kind)
{
    if (kind == QLatin1String("expense"))
        return json(R"({"expenseDate": "2026-04-20", "amount": 120})");
    if (kind == QLatin1String("item"))
        return json(R"({"productName": "Kurta", "sellingPrice": 450})");
    if (kind == QLatin1String("customer"))
        return json(R"({"fullName": "Gupta Stores", "partyType": "customer"})");
    if (kind == QLatin1String("purchase"))
        return json(R"({"supplierName": "Agro Traders", "amountPaid": 0, "status": "received",
                        "items": [{"productName": "Rice", "quantity": 2, "purchasePrice": 40}]})");
    return {};
}

QStringList texts(const QJsonValue& list) { return list.toVariant().toStringList(); }

QStringList announced(const Reply& r) { return texts(QJsonDocument::fromJson(r.header("X-Menu-Permissions")).array()); }

} // namespace

class MenuAccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { m_svc.forgetRateLimits(); }
    void routes_data();
    void routes();
    void keysNamedOnAnswers();
    void vendorsKey();
    void everyMenuOnTheDesktop();
    void endedByAdministrator();
    void changesHoldOnAnotherProcess();
    void everyRouteBelongsToAMenu();
    void savedListsKeepPurchases();

private:
    Reply send(const Account& who, const QString& method, const QString& path, const QString& body);

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_reports; // granted "reports" alone
    Account m_sales; // granted "sales" alone
    Account m_owner; // no saved list
    Account m_admin;
    int m_invoice = 0;
};

void MenuAccessTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_reports = registerAccount(*m_api, QStringLiteral("menu-reports"));
    m_sales = registerAccount(*m_api, QStringLiteral("menu-sales"));
    m_owner = registerAccount(*m_api, QStringLiteral("menu-owner"));
    m_admin = registerAccount(*m_api, QStringLiteral("menu-admin"));
    for (const Account* a : {&m_reports, &m_sales, &m_owner, &m_admin})
        QVERIFY2(a->ok(), qPrintable(a->error));
    makeAdmin(m_svc, m_admin);
    for (const auto& [who, key] : {std::pair{&m_reports, "reports"}, std::pair{&m_sales, "sales"}}) {
        const Reply r = m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(who->id),
                                     {{QStringLiteral("menuPermissions"), QJsonArray{QLatin1String(key)}}}, m_admin.token);
        QVERIFY2(r.status == 200, qPrintable(r.describe()));
    }
}

Reply MenuAccessTest::send(const Account& who, const QString& method, const QString& path, const QString& body)
{
    if (body == QLatin1String("invoice")) {
        const QString number = QStringLiteral("MENU-%1").arg(++m_invoice);
        return m_api->put(QStringLiteral("/api/invoices/") + number, invoiceBody(number), who.token);
    }
    if (method == QLatin1String("POST"))
        return m_api->post(path, bodyFor(body), who.token);
    return m_api->send(method, path, QByteArray(), who.token);
}

void MenuAccessTest::routes_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    // Expected statuses for the "reports" user, the "sales" user, the owner without a saved list
    // and an administrator.
    QTest::addColumn<QList<int>>("statuses");
    const auto row = [](const char* name, const char* method, const char* path, const char* body, QList<int> statuses) {
        QTest::newRow(name) << QString::fromLatin1(method) << QString::fromLatin1(path) << QString::fromLatin1(body) << statuses;
    };
    row("expenses read", "GET", "/api/expenses", "", {403, 403, 200, 200});
    row("expenses write", "POST", "/api/expenses", "expense", {403, 403, 201, 201});
    row("items read", "GET", "/api/items", "", {403, 200, 200, 200});
    // The editor's barcode block creates a product for an unknown code; editing one is the catalogue's.
    row("items create", "POST", "/api/items", "item", {403, 201, 201, 201});
    row("items delete", "DELETE", "/api/items/999999", "", {403, 403, 404, 404});
    row("invoices read", "GET", "/api/invoices", "", {403, 200, 200, 200});
    row("invoice write", "PUT", "", "invoice", {403, 200, 200, 200});
    row("latest invoice", "GET", "/api/invoices/latest", "", {403, 200, 200, 200});
    row("purchases read", "GET", "/api/purchases", "", {403, 403, 200, 200});
    row("purchases write", "POST", "/api/purchases", "purchase", {403, 403, 201, 201});
    row("stock movements", "GET", "/api/stock/movements", "", {403, 403, 200, 200});
    // The register's "Record payment" reads and adds payments; deleting one is the payments screen's.
    row("payments read", "GET", "/api/payments", "", {403, 200, 200, 200});
    row("payment delete", "DELETE", "/api/payments/999999", "", {403, 403, 404, 404});
    row("receivables", "GET", "/api/reports/receivables", "", {200, 403, 200, 200});
    row("reports", "GET", "/api/reports/financial?startDate=2026-04-01&endDate=2026-04-30", "", {200, 403, 200, 200});
    // The report's party picker and the editor's customer search read customers; neither adds one.
    row("customers read", "GET", "/api/customers?page=1&pageSize=8", "", {200, 200, 200, 200});
    row("customers write", "POST", "/api/customers", "customer", {403, 403, 201, 201});
    // Settings and the account itself belong to every signed-in user.
    row("company profile", "GET", "/api/company-profile", "", {200, 200, 200, 200});
    row("bank accounts", "GET", "/api/bank-accounts", "", {200, 200, 200, 200});
    row("signatures", "GET", "/api/signatures", "", {200, 200, 200, 200});
    row("who am I", "GET", "/api/auth/me", "", {200, 200, 200, 200});
    // Granted by name only.
    row("analytics", "GET", "/api/analytics/barcode?days=30", "", {403, 403, 403, 200});
}

void MenuAccessTest::routes()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QList<int>, statuses);
    const QList<const Account*> who{&m_reports, &m_sales, &m_owner, &m_admin};
    const char* names[] = {"reports", "sales", "owner", "admin"};
    for (int i = 0; i < who.size(); ++i) {
        const Reply r = send(*who[i], method, path, body);
        QVERIFY2(r.status == statuses[i], qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(names[i]), r.describe())));
        if (r.status == 403)
            QCOMPARE(r.message(), QStringLiteral("Your account has no access to this menu. Ask your administrator to grant it."));
    }
}

// Every answer to a signed-in user names the keys the account holds, so that an open workspace
// follows a change at once; the administrator's answers do not.
void MenuAccessTest::keysNamedOnAnswers()
{
    QV_ACCOUNT(shop, *m_api, "menu-changing");
    QCOMPARE(announced(m_api->get(QStringLiteral("/api/items"), shop.token)), qv::menus::defaultKeys());
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(shop.id),
                          {{QStringLiteral("menuPermissions"), QJsonArray{"reports", "vendors"}}}, m_admin.token).status, 200);
    const Reply refused = m_api->get(QStringLiteral("/api/items"), shop.token);
    QCOMPARE(refused.status, 403);
    QCOMPARE(announced(refused), (QStringList{"reports", "vendors"}));
    const Reply me = m_api->get(QStringLiteral("/api/auth/me"), shop.token);
    QCOMPARE(texts(me.object()[QStringLiteral("user")][QStringLiteral("menuPermissions")]), announced(me));
    QVERIFY(m_api->get(QStringLiteral("/api/items"), m_admin.token).header("X-Menu-Permissions").isEmpty());
}

void MenuAccessTest::vendorsKey()
{
    QV_ACCOUNT(buyer, *m_api, "menu-vendors");
    const Reply saved = m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(buyer.id),
                                     {{QStringLiteral("menuPermissions"), QJsonArray{"vendors"}}}, m_admin.token);
    QVERIFY2(saved.status == 200, qPrintable(saved.describe()));
    QCOMPARE(texts(saved.object()[QStringLiteral("user")][QStringLiteral("menuPermissions")]), QStringList{"vendors"});
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), json(R"({"fullName": "Agro Traders", "partyType": "vendor"})"), buyer.token).status, 201);
    QCOMPARE(m_api->get(QStringLiteral("/api/customers?partyType=vendor"), buyer.token).status, 200);
    QCOMPARE(m_api->get(QStringLiteral("/api/invoices"), buyer.token).status, 403);
    const Reply unknown = m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(buyer.id),
                                       {{QStringLiteral("menuPermissions"), QJsonArray{"vendors", "payroll"}}}, m_admin.token);
    QCOMPARE(unknown.status, 422);
}

// The desktop's own service: the one business holds every menu, kacha and barcode bills included,
// unless an administrator saved a list; a hosted service keeps the default list.
void MenuAccessTest::everyMenuOnTheDesktop()
{
    TestService desktop;
    desktop.config().everyMenuByDefault = true;
    QV_START_SERVICE(desktop);
    ApiClient api(desktop.baseUrl());
    QV_ACCOUNT(shop, api, "desktop-shop");
    QCOMPARE(texts(shop.user.value(QStringLiteral("menuPermissions"))), qv::menus::allKeys());
    QCOMPARE(texts(api.get(QStringLiteral("/api/auth/me"), shop.token).object()[QStringLiteral("user")][QStringLiteral("menuPermissions")]),
             qv::menus::allKeys());
    QCOMPARE(api.get(QStringLiteral("/api/analytics/barcode?days=30"), shop.token).status, 200);
    saveMenus(desktop, shop, {QStringLiteral("reports")});
    QCOMPARE(api.get(QStringLiteral("/api/items"), shop.token).status, 403);

    QV_ACCOUNT(hosted, *m_api, "hosted-shop");
    QCOMPARE(texts(hosted.user.value(QStringLiteral("menuPermissions"))), QStringList());
}

// A deactivated or deleted account's open sessions are told why they ended; other ended sessions
// keep the usual message.
void MenuAccessTest::endedByAdministrator()
{
    QV_ACCOUNT(paused, *m_api, "menu-paused");
    QV_ACCOUNT(gone, *m_api, "menu-gone");
    QV_ACCOUNT(left, *m_api, "menu-left");
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/status").arg(paused.id), {{QStringLiteral("isActive"), false}}, m_admin.token).status, 200);
    QCOMPARE(m_api->del(QStringLiteral("/api/admin/users/%1").arg(gone.id), m_admin.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/auth/logout"), {}, left.token).status, 200);
    for (const Account* who : {&paused, &gone}) {
        const Reply r = m_api->get(QStringLiteral("/api/items"), who->token);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.message(), QStringLiteral("This account was deactivated by the administrator."));
    }
    QCOMPARE(m_api->get(QStringLiteral("/api/items"), left.token).message(), QStringLiteral("Your session has expired. Please sign in again."));
    // Made active again, the account signs in afresh; the old token stays ended.
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/status").arg(paused.id), {{QStringLiteral("isActive"), true}}, m_admin.token).status, 200);
    QCOMPARE(m_api->get(QStringLiteral("/api/items"), paused.token).status, 401);
    QCOMPARE(m_api->post(QStringLiteral("/api/auth/login"), {{QStringLiteral("identifier"), paused.email}, {QStringLiteral("password"), paused.password}}).status, 200);
}

// Several service processes on one database (behind one proxy): a change made through one holds on
// the other at its very next request, for sessions it has already answered.
void MenuAccessTest::changesHoldOnAnotherProcess()
{
    ServiceProcess other;
    QStringList database = m_svc.backend() == QLatin1String("postgres")
        ? QStringList{QStringLiteral("--database"), m_svc.databaseUrl()}
        : QStringList{QStringLiteral("--data-dir"), m_svc.dataDir()};
    QString error;
    QVERIFY2(other.start(database << QStringLiteral("--quiet"), &error), qPrintable(error));
    ApiClient there(other.baseUrl());
    QV_ACCOUNT(shop, *m_api, "menu-elsewhere");
    QV_ACCOUNT(leaving, *m_api, "menu-elsewhere-leaving");
    const auto menusThere = [&] {
        return texts(there.get(QStringLiteral("/api/auth/me"), shop.token).object()[QStringLiteral("user")][QStringLiteral("menuPermissions")]);
    };
    QCOMPARE(there.get(QStringLiteral("/api/items"), shop.token).status, 200);
    QCOMPARE(there.get(QStringLiteral("/api/auth/me"), leaving.token).status, 200);

    const auto grant = [&](const QJsonArray& keys) {
        return m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(shop.id), {{QStringLiteral("menuPermissions"), keys}},
                            m_admin.token).status;
    };
    QCOMPARE(grant({"reports"}), 200);
    QCOMPARE(there.get(QStringLiteral("/api/items"), shop.token).status, 403);
    QCOMPARE(menusThere(), QStringList{"reports"});
    QCOMPARE(grant({"sales"}), 200);
    QCOMPARE(there.get(QStringLiteral("/api/items"), shop.token).status, 200);
    QCOMPARE(menusThere(), QStringList{"sales"});

    QCOMPARE(m_api->post(QStringLiteral("/api/auth/logout"), {}, leaving.token).status, 200);
    QCOMPARE(there.get(QStringLiteral("/api/auth/me"), leaving.token).status, 401);

    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/status").arg(shop.id), {{QStringLiteral("isActive"), false}}, m_admin.token).status, 200);
    const Reply paused = there.get(QStringLiteral("/api/auth/me"), shop.token);
    QCOMPARE(paused.status, 401);
    QCOMPARE(paused.message(), QStringLiteral("This account was deactivated by the administrator."));
}

// A route that no screen's resources name would be refused to every ordinary user: each route of
// the service is listed with the screens that use it (core/rules/MenuKeys.cpp).
void MenuAccessTest::everyRouteBelongsToAMenu()
{
    srv::http::Router router;
    srv::api::registerRoutes(router);
    QStringList unlisted;
    int userRoutes = 0;
    for (const auto& route : router.routes()) {
        if (route.access != srv::http::Access::User)
            continue;
        ++userRoutes;
        // The literal start of the pattern ("/api/items/barcode/(.+)" → "/api/items/barcode").
        const qsizetype special = route.pattern.indexOf(QRegularExpression(QStringLiteral("[\\\\(\\[.*+?]")));
        QString prefix = special < 0 ? route.pattern : route.pattern.left(special);
        while (prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        if (qv::menus::routeKind(prefix) == qv::menus::Route::Unlisted)
            unlisted << QString::fromStdString(route.method) + QLatin1Char(' ') + route.pattern;
    }
    QVERIFY(userRoutes > 20);
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(QStringLiteral(", "))));
}

// Purchases used to be open to every account: lists saved before it became a key keep it.
void MenuAccessTest::savedListsKeepPurchases()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(restricted, api, "saved-list");
    QV_ACCOUNT(holding, api, "saved-purchases");
    QV_ACCOUNT(open, api, "no-list");
    auto database = svc.openDatabase();
    srv::db::Sql sql(*database);
    saveMenus(svc, restricted, {QStringLiteral("sales"), QStringLiteral("reports")});
    saveMenus(svc, holding, {QStringLiteral("purchases"), QStringLiteral("sales")});
    // Run the step again as on a database that predates it.
    sql.exec(QStringLiteral("DELETE FROM schema_version WHERE name LIKE '%_menu_access'"));
    sql.exec(QStringLiteral("DROP TABLE ended_sessions"));
    srv::db::migrate(*database);
    const auto menusOf = [&](const Account& a) {
        return texts(api.get(QStringLiteral("/api/auth/me"), a.token).object()[QStringLiteral("user")][QStringLiteral("menuPermissions")]);
    };
    QCOMPARE(menusOf(restricted), (QStringList{"sales", "reports", "purchases"}));
    QCOMPARE(menusOf(holding), (QStringList{"purchases", "sales"}));
    QCOMPARE(menusOf(open), QStringList());
    QCOMPARE(api.get(QStringLiteral("/api/purchases"), restricted.token).status, 200);
}

QTEST_GUILESS_MAIN(MenuAccessTest)
#include "tst_menu_access.moc"
