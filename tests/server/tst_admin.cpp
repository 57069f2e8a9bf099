// The administrator's routes on both databases: access, summary figures, users with search,
// status, menu permissions, deleting an account with everything it holds, the customer directory,
// the sales team and rewards.
#include "support/Accounts.h"
#include "support/FakeWhatsApp.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace qv::test;
using qv::server::db::Sql;

namespace {

// An account made administrator in the database (as create-admin does).
Account adminAccount(TestService& svc, ApiClient& api, const QString& tag)
{
    // The account is registered through the API first and promoted afterwards, so its token is
    // older than its role. The tests use that token on administrator routes, which works only if
    // the role is looked up per request. A failed registration comes back unchanged, so callers
    // check ok() before relying on it.
    Account a = registerAccount(api, tag);
    if (a.ok()) {
        const auto db = svc.openDatabase();
        Sql(*db).exec(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {a.id});
    }
    return a;
}

// The date is taken in Indian time, not UTC: at 20:00 UTC on 1 March it is already 01:30 on 2
// March in Kolkata. Documents and rewards dated with it, and the trend labels compared with it,
// must agree on the same day.
QString todayIso() { return QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Kolkata")).date().toString(Qt::ISODate); }

// Tax and discount are 0 and the single item has quantity 1, so the document's taxable value is
// exactly the rate. Expected figures can then be added up from the rates alone. The issue date is
// today, which puts the document in the last entry of the revenue trend.
QJsonObject document(const QString& number, const QString& kind, const QString& status, double rate)
{
    return {{QStringLiteral("documentType"), kind},
            {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gupta Stores")}}},
            {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), todayIso()}, {QStringLiteral("status"), status}}},
            {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}, {QStringLiteral("discount"), 0}}},
            {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Kurta")}, {QStringLiteral("quantity"), 1}, {QStringLiteral("rate"), rate}}}}};
}

// The number goes into the path as it stands, so it must need no escaping; the callers use only
// letters, digits and hyphens. The result is a bool because QVERIFY and QCOMPARE leave with a
// plain return, which does not fit a function that returns a value. The caller wraps it in QVERIFY
// instead.
bool saveDocument(ApiClient& api, const Account& who, const QJsonObject& doc)
{
    const QString number = doc[QStringLiteral("invoice")][QStringLiteral("number")].toString();
    return api.put(QStringLiteral("/api/invoices/") + number, {{QStringLiteral("payload"), doc}}, who.token).status == 200;
}

// Succeeds only on 201, a newly created entry. Every party gets the same GSTIN, so a search by
// that number cannot tell them apart.
bool addCustomer(ApiClient& api, const Account& who, const QString& name, const QString& type = QStringLiteral("customer"))
{
    return api.post(QStringLiteral("/api/customers"), {{QStringLiteral("fullName"), name}, {QStringLiteral("partyType"), type}, {QStringLiteral("gstin"), QStringLiteral("27ABCDE1234F1Z0")}}, who.token).status == 201;
}

// The search text is percent-encoded because some tests search for "%" itself: "50%_" has to
// travel as "50%25_", or the "%" would be read as the start of an escape. Only the first eight
// matches are returned.
QJsonObject usersPage(ApiClient& api, const Account& admin, const QString& q)
{
    return api.get(QStringLiteral("/api/admin/users?page=1&pageSize=8&q=") + QString::fromLatin1(QUrl::toPercentEncoding(q)), admin.token).object();
}

// Searches by email to get the account onto the first page, then compares ids, since the search
// matches parts of several fields and may return others. An account not found gives an empty
// object whose fields read as 0 or empty text, so compare the result with values that are neither.
QJsonObject userEntry(ApiClient& api, const Account& admin, const Account& who)
{
    for (const QJsonValue& v : usersPage(api, admin, who.email)[QStringLiteral("users")].toArray())
        if (v[QStringLiteral("id")].toInteger() == who.id)
            return v.toObject();
    return {};
}

// "table.column" of every table with an account's rows.
QStringList accountTables(Sql& sql)
{
    const QString statement = sql.dialect() == qv::server::db::Dialect::Sqlite
        ? QStringLiteral("SELECT m.name || '.' || p.name AS t FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                         "WHERE m.type = 'table' AND p.name IN ('account_id', 'user_id')")
        : QStringLiteral("SELECT table_name || '.' || column_name AS t FROM information_schema.columns "
                         "WHERE table_schema = current_schema() AND column_name IN ('account_id', 'user_id')");
    QStringList out;
    for (const auto& row : sql.all(statement))
        out << row.value(QStringLiteral("t")).toString();
    return out;
}

// Splits a name such as "sessions.user_id" into table and column. Identifiers cannot be bound as
// parameters, so they are put into the statement text; they come from the catalogue, while the id
// is bound. COUNT(*) yields one row even for an empty table, so the result can be dereferenced.
qint64 rowsOf(Sql& sql, const QString& tableColumn, qint64 id)
{
    return sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ?").arg(tableColumn.section(QLatin1Char('.'), 0, 0), tableColumn.section(QLatin1Char('.'), 1)), {id})
        ->value(QStringLiteral("n")).toLongLong();
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Most tests share one service and its database,
// where accounts and rewards pile up, so they search for distinctive names or compare before and
// after. Tests that need exact totals or other settings start a service of their own.
class AdminTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this before each test and before each data row, so requests made by one row do
    // not count against the limits met by the next.
    void init() { m_svc.forgetRateLimits(); }
    void access_data();
    void access();
    void summaryFigures();
    void usersListAndSearch();
    void statusEndsSessions();
    void menuPermissions_data();
    void menuPermissions();
    void deleteUserTakesEverything();
    void customerDirectory();
    void salesMembers();
    void rewards_data();
    void rewards();
    void broadcast();
    void broadcastRefusals();

private:
    TestService m_svc;
    // Created in initTestCase, because the base address is asked for only once the service has
    // started.
    std::unique_ptr<ApiClient> m_api;
    Account m_admin;
    // Keeps the ordinary role throughout: access() needs it to be refused, and menuPermissions()
    // edits its list. It must not be disabled or deleted by a test, or its token would stop
    // working for the later ones.
    Account m_user;
};

// Runs once before the other tests. If a check fails here, QtTest skips them all, so they can take
// both accounts as usable.
void AdminTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_admin = adminAccount(m_svc, *m_api, QStringLiteral("boss"));
    QVERIFY2(m_admin.ok(), qPrintable(m_admin.error));
    m_user = registerAccount(*m_api, QStringLiteral("shopkeeper"));
    QVERIFY2(m_user.ok(), qPrintable(m_user.error));
}

void AdminTest::access_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // Each route is a row of its own, so a failure names the method and path. newRow copies the
    // tag, which is why the temporary text behind qPrintable is enough.
    for (const auto& [method, path] : std::initializer_list<std::pair<const char*, const char*>>{
             {"GET", "/api/admin/summary"}, {"GET", "/api/admin/users?page=1&pageSize=8&q="},
             {"PATCH", "/api/admin/users/1/status"}, {"PATCH", "/api/admin/users/1/menu-permissions"},
             {"DELETE", "/api/admin/users/1"}, {"GET", "/api/admin/customers"}, {"POST", "/api/admin/sales-members"},
             {"DELETE", "/api/admin/sales-members/1"}, {"GET", "/api/admin/sales-rewards"}, {"POST", "/api/admin/sales-rewards"},
             {"POST", "/api/admin/whatsapp/broadcast"}})
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(method), QLatin1String(path)))) << QString::fromLatin1(method) << QString::fromLatin1(path);
}

void AdminTest::access()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    // The body is an empty object where one is expected. It would not pass the routes' own checks,
    // so 401 and 403 also show that access is decided before the content is looked at.
    const QByteArray body = method == QLatin1String("GET") || method == QLatin1String("DELETE") ? QByteArray() : QByteArray("{}");
    // Without a token the caller is unknown, 401; with an ordinary account's token the caller is
    // known but not allowed, 403. The second reply must also carry a message to show.
    QCOMPARE(m_api->send(method, path, body).status, 401);
    const Reply user = m_api->send(method, path, body, m_user.token);
    QCOMPARE(user.status, 403);
    QVERIFY(!user.message().isEmpty());
}

void AdminTest::summaryFigures()
{
    // A service of its own: the figures cover every account.
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    // The administrator is registered like any other account and therefore counts in totalUsers,
    // though not in the user trend.
    const Account admin = adminAccount(svc, api, QStringLiteral("figures-admin"));
    QV_ACCOUNT(a, api, "figures-a");
    QV_ACCOUNT(b, api, "figures-b");
    QV_ACCOUNT(c, api, "figures-c");
    QVERIFY(admin.ok());
    // The four documents separate the counting rules. The draft of 1000 and the kacha bill of
    // 250.5 make up the revenue of 1250.5; the cancelled 300 and the quotation of 500 stay out.
    // The cancelled invoice still counts as a document, so totalInvoices is 3: INV-1, INV-2 and
    // KB-1.
    QVERIFY(saveDocument(api, a, document(QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("Draft"), 1000)));
    QVERIFY(saveDocument(api, a, document(QStringLiteral("INV-2"), QStringLiteral("invoice"), QStringLiteral("Cancelled"), 300)));
    QVERIFY(saveDocument(api, a, document(QStringLiteral("QUO-1"), QStringLiteral("quotation"), QStringLiteral("Sent"), 500)));
    QVERIFY(saveDocument(api, b, document(QStringLiteral("KB-1"), QStringLiteral("kacha"), QStringLiteral("Paid"), 250.5)));
    QVERIFY(addCustomer(api, a, QStringLiteral("Ravi Traders")));
    QVERIFY(addCustomer(api, b, QStringLiteral("Mehta Supplies"), QStringLiteral("vendor")));
    // Disabling one of the four accounts gives 3 active and 1 inactive.
    QCOMPARE(api.patch(QStringLiteral("/api/admin/users/%1/status").arg(c.id), {{QStringLiteral("isActive"), false}}, admin.token).status, 200);
    // A name alone is enough to create a sales member; email and phone may be left out.
    const Reply member = api.post(QStringLiteral("/api/admin/sales-members"), {{QStringLiteral("fullName"), QStringLiteral("Asha")}}, admin.token);
    QCOMPARE(member.status, 201);
    const QJsonObject reward{{QStringLiteral("salesUserId"), member.object()[QStringLiteral("salesMember")][QStringLiteral("id")]},
                             {QStringLiteral("rewardDate"), todayIso()}, {QStringLiteral("amount"), 150.25}};
    // The amount of 150.25 must appear in totalRewardsPaid and leave the revenue untouched.
    QCOMPARE(api.post(QStringLiteral("/api/admin/sales-rewards"), reward, admin.token).status, 201);

    const Reply r = api.get(QStringLiteral("/api/admin/summary"), admin.token);
    QCOMPARE(r.status, 200);
    // The summary is compared as a whole object, so a missing, renamed or additional field fails
    // the test as well as a wrong figure.
    const QJsonObject s = r.object()[QStringLiteral("summary")].toObject();
    // As the lists count: the users list holds the administrator too, the directory holds vendors.
    QCOMPARE(s, (QJsonObject{{QStringLiteral("totalUsers"), 4}, {QStringLiteral("activeUsers"), 3}, {QStringLiteral("inactiveUsers"), 1},
                             {QStringLiteral("totalRevenue"), 1250.5}, {QStringLiteral("totalGstCollected"), 0}, {QStringLiteral("totalRewardsPaid"), 150.25},
                             {QStringLiteral("totalInvoices"), 3}, {QStringLiteral("totalCustomers"), 2}}));
    // Both trends hold seven days, oldest first, with today at index 6. If today is 10 March,
    // index 0 is 4 March.
    const QJsonArray revenue = r.object()[QStringLiteral("revenueTrend")].toArray();
    const QJsonArray users = r.object()[QStringLiteral("userTrend")].toArray();
    QCOMPARE(revenue.size(), 7);
    QCOMPARE(users.size(), 7);
    const QDate today = QDate::fromString(todayIso(), Qt::ISODate);
    // The C locale gives English month names whatever the machine's language, so the label does
    // not depend on where the test runs.
    QCOMPARE(revenue[6][QStringLiteral("label")].toString(), QLocale::c().toString(today, QStringLiteral("dd MMM")));
    QCOMPARE(revenue[0][QStringLiteral("label")].toString(), QLocale::c().toString(today.addDays(-6), QStringLiteral("dd MMM")));
    QCOMPARE(revenue[6][QStringLiteral("total")].toDouble(), 1250.5); // taxable values
    // A day without documents still has its entry, with 0, so the trend has no gaps.
    QCOMPARE(revenue[5][QStringLiteral("total")].toDouble(), 0.0);
    // The accounts a, b and c were all created today. The disabled one is included, because the
    // trend counts registrations and not active accounts.
    QCOMPARE(users[6][QStringLiteral("total")].toInt(), 3); // administrators are not counted
    QCOMPARE(users[6][QStringLiteral("label")], revenue[6][QStringLiteral("label")]);

    // Per account: the same model.
    QCOMPARE(userEntry(api, admin, a)[QStringLiteral("revenue")].toDouble(), 1000.0);
    // Two documents: the draft and the cancelled invoice, but not the quotation.
    QCOMPARE(userEntry(api, admin, a)[QStringLiteral("invoiceCount")].toInt(), 2);
    // The only party of this account is a vendor, which shows that customerCount covers vendors
    // too.
    QCOMPARE(userEntry(api, admin, b)[QStringLiteral("customerCount")].toInt(), 1);
    // The totals of the two lists must agree with totalUsers and totalCustomers in the summary.
    QCOMPARE(api.get(QStringLiteral("/api/admin/users?page=1&pageSize=8&q="), admin.token).object()[QStringLiteral("pagination")][QStringLiteral("total")].toInt(), 4);
    QCOMPARE(api.get(QStringLiteral("/api/admin/customers?page=1&pageSize=8&q="), admin.token).object()[QStringLiteral("pagination")][QStringLiteral("total")].toInt(), 2);
}

void AdminTest::usersListAndSearch()
{
    // The sales member exists before the registration, because the new account names it by id.
    const Reply member = m_api->post(QStringLiteral("/api/admin/sales-members"),
                                     {{QStringLiteral("fullName"), QStringLiteral("Vikram Rao")}, {QStringLiteral("email"), QStringLiteral("vikram@sales.test")}}, m_admin.token);
    QCOMPARE(member.status, 201);
    // Registers directly instead of through registerAccount, since the test needs a chosen name
    // with "%" and "_" in it and a link to the sales member.
    const Reply reg = m_api->post(QStringLiteral("/api/auth/register"),
                                  {{QStringLiteral("fullName"), QStringLiteral("Neha 50%_off")}, {QStringLiteral("email"), QStringLiteral("neha@example.test")},
                                   {QStringLiteral("password"), testPassword()}, {QStringLiteral("salesMemberId"), member.object()[QStringLiteral("salesMember")][QStringLiteral("id")]}});
    QCOMPARE(reg.status, 201);
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{QStringLiteral("companyName"), QStringLiteral("Neha Fabrics")}}, reg.object()[QStringLiteral("token")].toString()).status, 200);

    // Each search field finds her; "%" and "_" are literal.
    for (const QString& q : {QStringLiteral("neha fab"), QStringLiteral("NEHA@EXAMPLE"), QStringLiteral("vikram"), QStringLiteral("50%_")}) {
        // The four texts reach the account by company name, email, sales member's name and own
        // name, in that order. The first two also differ in case from what is stored. Each must
        // give exactly one match although the shared database holds other accounts.
        const QJsonArray users = usersPage(*m_api, m_admin, q)[QStringLiteral("users")].toArray();
        QVERIFY2(users.size() == 1, qPrintable(q));
        const QJsonObject u = users[0].toObject();
        QCOMPARE(u[QStringLiteral("fullName")].toString(), QStringLiteral("Neha 50%_off"));
        QCOMPARE(u[QStringLiteral("companyName")].toString(), QStringLiteral("Neha Fabrics"));
        QCOMPARE(u[QStringLiteral("salesMemberName")].toString(), QStringLiteral("Vikram Rao"));
        QCOMPARE(u[QStringLiteral("salesMemberEmail")].toString(), QStringLiteral("vikram@sales.test"));
        QCOMPARE(u[QStringLiteral("role")].toString(), QStringLiteral("user"));
        QCOMPARE(u[QStringLiteral("isActive")].toBool(), true);
        QVERIFY(!u[QStringLiteral("lastLoginAt")].toString().isEmpty()); // the registration signed her in
        QVERIFY(!u[QStringLiteral("createdAt")].toString().isEmpty());
        // Only the presence of these fields is checked, since several have no value for a new
        // account.
        for (const char* key : {"tradeBrandName", "phone", "salesMemberPhone", "invoiceCount", "customerCount", "itemCount", "menuPermissions", "revenue"})
            QVERIFY2(u.contains(QLatin1String(key)), key);
    }
    QCOMPARE(usersPage(*m_api, m_admin, QStringLiteral("50%x"))[QStringLiteral("users")].toArray().size(), 0);
    // The administrator appears in the users list too, and registering counted as a login before
    // the promotion.
    const QJsonObject me = userEntry(*m_api, m_admin, m_admin);
    QCOMPARE(me[QStringLiteral("role")].toString(), QStringLiteral("admin"));
    QVERIFY(!me[QStringLiteral("lastLoginAt")].toString().isEmpty());

    // With one account per page, page 2 exists because at least the administrator, the shopkeeper
    // and Neha are registered. The page count is a lower bound, as earlier tests may have added
    // accounts.
    const QJsonObject paged = m_api->get(QStringLiteral("/api/admin/users?page=2&pageSize=1&q="), m_admin.token).object();
    QCOMPARE(paged[QStringLiteral("users")].toArray().size(), 1);
    QCOMPARE(paged[QStringLiteral("pagination")][QStringLiteral("page")].toInt(), 2);
    QVERIFY(paged[QStringLiteral("pagination")][QStringLiteral("totalPages")].toInt() >= 3);
}

void AdminTest::statusEndsSessions()
{
    // Uses its own account, because disabling it ends the session whose token the test holds.
    QV_ACCOUNT(who, *m_api, "status-user");
    const QString path = QStringLiteral("/api/admin/users/%1/status").arg(who.id);
    QCOMPARE(m_api->get(QStringLiteral("/api/auth/me"), who.token).status, 200);
    // A text is refused and not turned into true or false, and the account stays as it was.
    QCOMPARE(m_api->patch(path, {{QStringLiteral("isActive"), QStringLiteral("no")}}, m_admin.token).status, 422);
    const Reply off = m_api->patch(path, {{QStringLiteral("isActive"), false}}, m_admin.token);
    QCOMPARE(off.status, 200);
    QCOMPARE(off.object()[QStringLiteral("user")][QStringLiteral("isActive")].toBool(), false);
    QCOMPARE(m_api->get(QStringLiteral("/api/auth/me"), who.token).status, 401); // at once
    const QJsonObject login{{QStringLiteral("identifier"), who.email}, {QStringLiteral("password"), who.password}};
    // The password is right, so the refusal is 403 for a disabled account. After reactivation the
    // same login succeeds, which shows that disabling did not change the password.
    QCOMPARE(m_api->post(QStringLiteral("/api/auth/login"), login).status, 403);
    QCOMPARE(m_api->patch(path, {{QStringLiteral("isActive"), true}}, m_admin.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/auth/login"), login).status, 200);

    // An administrator's status cannot be changed here, tried on the caller's own account.
    // Otherwise the shared administrator would lock itself out of the following tests.
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/status").arg(m_admin.id), {{QStringLiteral("isActive"), false}}, m_admin.token).status, 403);
    // An id without an account is reported as 404 and not as a successful change of nothing.
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/999999/status"), {{QStringLiteral("isActive"), false}}, m_admin.token).status, 404);
}

void AdminTest::menuPermissions_data()
{
    // The sent value is a QJsonValue and not a list, so that rows can also send a text, a list of
    // numbers or nothing at all.
    QTest::addColumn<QJsonValue>("sent");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("stored");
    // The stored order is the order sent, not an alphabetical or fixed one.
    QTest::newRow("order kept") << QJsonValue(QJsonArray{"reports", "sales", "analytics"}) << 200 << QStringList{"reports", "sales", "analytics"};
    // A repeated key is accepted and kept once, at its first place: kacha, kacha, barcode becomes
    // kacha, barcode.
    QTest::newRow("repeat once") << QJsonValue(QJsonArray{"kacha", "kacha", "barcode"}) << 200 << QStringList{"kacha", "barcode"};
    // An empty list is an error; it does not mean an account without menus.
    QTest::newRow("empty") << QJsonValue(QJsonArray{}) << 422 << QStringList{};
    QTest::newRow("unknown key") << QJsonValue(QJsonArray{"sales", "admin"}) << 422 << QStringList{};
    QTest::newRow("case matters") << QJsonValue(QJsonArray{"Sales"}) << 422 << QStringList{};
    QTest::newRow("not a list") << QJsonValue(QStringLiteral("sales")) << 422 << QStringList{};
    QTest::newRow("not texts") << QJsonValue(QJsonArray{1}) << 422 << QStringList{};
    // A null value tells menuPermissions() to leave the field out of the body.
    QTest::newRow("missing") << QJsonValue() << 422 << QStringList{};
}

void AdminTest::menuPermissions()
{
    QFETCH(QJsonValue, sent);
    QFETCH(int, status);
    QFETCH(QStringList, stored);
    const QString path = QStringLiteral("/api/admin/users/%1/menu-permissions").arg(m_user.id);
    // Every row starts from the same known list, because the account is shared and the row before
    // may have stored another one.
    QCOMPARE(m_api->patch(path, {{QStringLiteral("menuPermissions"), QJsonArray{"sales"}}}, m_admin.token).status, 200);
    QJsonObject body;
    if (!sent.isNull())
        body.insert(QStringLiteral("menuPermissions"), sent);
    const Reply r = m_api->patch(path, body, m_admin.token);
    QCOMPARE(r.status, status);
    // A refused request must leave the starting list in place, so the expected list is "sales" for
    // every 422 row.
    const QStringList expected = status == 200 ? stored : QStringList{QStringLiteral("sales")};
    if (status == 200)
        QCOMPARE(r.object()[QStringLiteral("user")][QStringLiteral("menuPermissions")].toVariant().toStringList(), expected);
    // The account itself sees the list.
    const QJsonObject me = m_api->get(QStringLiteral("/api/auth/me"), m_user.token).object()[QStringLiteral("user")].toObject();
    // Read with the account's own token, so this checks what was stored and not merely what the
    // PATCH reply echoed.
    QCOMPARE(me[QStringLiteral("menuPermissions")].toVariant().toStringList(), expected);
    // An administrator's menus are not editable.
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(m_admin.id), {{QStringLiteral("menuPermissions"), QJsonArray{"sales"}}}, m_admin.token).status, 403);
}

void AdminTest::deleteUserTakesEverything()
{
    QV_ACCOUNT(gone, *m_api, "delete-me");
    QV_ACCOUNT(kept, *m_api, "keep-me");
    // Both accounts get the same kinds of data, even the same invoice number INV-9. A deletion
    // that matched by number and not by account would then show up as rows lost by the second
    // account.
    for (const Account* who : {&gone, &kept}) {
        QVERIFY(saveDocument(*m_api, *who, document(QStringLiteral("INV-9"), QStringLiteral("invoice"), QStringLiteral("Paid"), 99)));
        QVERIFY(addCustomer(*m_api, *who, QStringLiteral("Party of ") + who->email));
        // The opening quantity of 5 is what gives the account a row in stock_movements, which is
        // checked further down.
        QCOMPARE(m_api->post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), QStringLiteral("Kurta")}, {QStringLiteral("openingQuantity"), 5}}, who->token).status, 201);
        QCOMPARE(m_api->post(QStringLiteral("/api/expenses"), {{QStringLiteral("expenseDate"), QStringLiteral("2025-01-05")}, {QStringLiteral("amount"), 10}}, who->token).status, 201);
        QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{QStringLiteral("companyName"), QStringLiteral("Shop")}}, who->token).status, 200);
        QCOMPARE(m_api->post(QStringLiteral("/api/bank-accounts"), {{QStringLiteral("accountNumber"), QStringLiteral("1234")}, {QStringLiteral("ifscCode"), QStringLiteral("HDFC0001234")},
                                                                   {QStringLiteral("bankName"), QStringLiteral("HDFC")}, {QStringLiteral("branchName"), QStringLiteral("Pune")}}, who->token).status, 201);
        QCOMPARE(m_api->post(QStringLiteral("/api/categories"), {{QStringLiteral("name"), QStringLiteral("Clothes")}}, who->token).status, 201);
    }
    // The test reads the database directly, because the deleted account can no longer ask for its
    // rows through the API.
    const auto db = m_svc.openDatabase();
    Sql sql(*db);
    const QStringList tables = accountTables(sql);
    // Records which tables hold rows of the account before the deletion. Finding 0 rows afterwards
    // proves something only for these.
    QStringList held;
    for (const QString& t : tables)
        if (rowsOf(sql, t, gone.id) > 0)
            held << t;
    // These tables must be filled at this point, or the check after the deletion would pass
    // without testing them. When a new kind of data is added, create some in the loop above and
    // name its table here.
    for (const char* t : {"invoices.account_id", "customers.account_id", "items.account_id", "stock_movements.account_id", "expenses.account_id",
                          "company_profiles.account_id", "bank_accounts.account_id", "categories.account_id", "search_versions.account_id", "sessions.user_id"})
        QVERIFY2(held.contains(QLatin1String(t)), t);

    // An administrator account cannot be deleted through this route; a deletion going through here
    // would also break every later test.
    QCOMPARE(m_api->del(QStringLiteral("/api/admin/users/%1").arg(m_admin.id), m_admin.token).status, 403);
    QCOMPARE(m_api->del(QStringLiteral("/api/admin/users/%1").arg(gone.id), m_admin.token).status, 200);
    // The second attempt gives 404, since the account is already gone.
    QCOMPARE(m_api->del(QStringLiteral("/api/admin/users/%1").arg(gone.id), m_admin.token).status, 404);
    // Goes through all the tables found and not only the filled ones, so rows written between the
    // first look and the deletion are noticed as well.
    for (const QString& t : tables) {
        QVERIFY2(rowsOf(sql, t, gone.id) == 0, qPrintable(t));
        if (held.contains(t))
            QVERIFY2(rowsOf(sql, t, kept.id) > 0, qPrintable(t)); // the other account keeps its rows
    }
    // The account's own row is keyed by id and so is not among the tables gathered by column name.
    QCOMPARE(sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE id = ?"), {gone.id})->value(QStringLiteral("n")).toInt(), 0);
    QCOMPARE(m_api->get(QStringLiteral("/api/auth/me"), gone.token).status, 401);
    // The other account can still open its invoice of the same number.
    QCOMPARE(m_api->get(QStringLiteral("/api/invoices/INV-9"), kept.token).status, 200);
}

void AdminTest::customerDirectory()
{
    QV_ACCOUNT(owner, *m_api, "directory-owner");
    // The company name belongs to the owner and not to the customer, yet the directory must both
    // show it and search by it.
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{QStringLiteral("companyName"), QStringLiteral("Kapoor Electricals")}}, owner.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{QStringLiteral("fullName"), QStringLiteral("Zoya Khan")}, {QStringLiteral("partyType"), QStringLiteral("customer")},
                                                            {QStringLiteral("gstin"), QStringLiteral("29AAAPZ9999Q1ZZ")}, {QStringLiteral("phone"), QStringLiteral("9876543210")},
                                                            {QStringLiteral("openingBalanceAmount"), 1500.5}, {QStringLiteral("openingBalanceType"), QStringLiteral("credit")}}, owner.token).status, 201);
    // The texts match, in turn, the customer's name, the owner's company, the GSTIN in lower case
    // and the start of the owner's email. Each must lead to this single entry.
    for (const QString& q : {QStringLiteral("zoya"), QStringLiteral("kapoor elec"), QStringLiteral("29aaapz"), QStringLiteral("directory-owner@")}) {
        const QJsonObject page = m_api->get(QStringLiteral("/api/admin/customers?page=1&pageSize=8&q=") + q, m_admin.token).object();
        const QJsonArray list = page[QStringLiteral("customers")].toArray();
        QVERIFY2(list.size() == 1, qPrintable(q));
        const QJsonObject c = list[0].toObject();
        QCOMPARE(c[QStringLiteral("fullName")].toString(), QStringLiteral("Zoya Khan"));
        QCOMPARE(c[QStringLiteral("openingBalanceAmount")].toDouble(), 1500.5);
        QCOMPARE(c[QStringLiteral("openingBalanceType")].toString(), QStringLiteral("credit"));
        QCOMPARE(c[QStringLiteral("partyType")].toString(), QStringLiteral("customer"));
        QCOMPARE(c[QStringLiteral("companyName")].toString(), QStringLiteral("Kapoor Electricals"));
        // The name, email and phone of the owner come from the account that created the customer,
        // and are kept apart from the customer's own fields.
        QCOMPARE(c[QStringLiteral("ownerName")].toString(), QStringLiteral("Test directory-owner"));
        QCOMPARE(c[QStringLiteral("ownerEmail")].toString(), owner.email);
        QCOMPARE(c[QStringLiteral("ownerPhone")].toString(), owner.phone);
        for (const char* key : {"id", "billingAddress", "phoneCountryCode", "phone", "email", "gstin", "createdAt", "tradeBrandName"})
            QVERIFY2(c.contains(QLatin1String(key)), key);
        QCOMPARE(page[QStringLiteral("pagination")][QStringLiteral("total")].toInt(), 1);
    }
}

void AdminTest::salesMembers()
{
    const QString path = QStringLiteral("/api/admin/sales-members");
    // A name made of spaces counts as missing.
    QCOMPARE(m_api->post(path, {{QStringLiteral("fullName"), QStringLiteral("  ")}}, m_admin.token).status, 422);
    QCOMPARE(m_api->post(path, {{QStringLiteral("fullName"), QStringLiteral("Kiran")}, {QStringLiteral("email"), QStringLiteral("kiran@")}}, m_admin.token).status, 422);
    const Reply made = m_api->post(path, {{QStringLiteral("fullName"), QStringLiteral("Kiran Das")}, {QStringLiteral("email"), QStringLiteral("kiran@sales.test")},
                                          {QStringLiteral("phone"), QStringLiteral("+91 98111 22334")}}, m_admin.token);
    QCOMPARE(made.status, 201);
    QCOMPARE(made.message(), QStringLiteral("Sales team member added."));
    const qint64 id = made.object()[QStringLiteral("salesMember")][QStringLiteral("id")].toInteger();
    // Fetches the list anew on each call, so it can be compared before and after the deletion. It
    // sends no token: a visitor choosing a sales member while registering has none yet.
    auto offered = [&] {
        QStringList names;
        for (const QJsonValue& v : m_api->get(QStringLiteral("/api/sales-team")).object()[QStringLiteral("salesTeam")].toArray())
            names << v[QStringLiteral("fullName")].toString();
        return names;
    };
    QVERIFY(offered().contains(QStringLiteral("Kiran Das")));
    // The member's id is sent as text here and as a number in summaryFigures(); both forms are
    // accepted.
    const QJsonObject reward{{QStringLiteral("salesUserId"), QString::number(id)}, {QStringLiteral("rewardDate"), QStringLiteral("2025-02-01")}, {QStringLiteral("amount"), 500},
                             {QStringLiteral("paymentMode"), QStringLiteral("bank")}, {QStringLiteral("rewardType"), QStringLiteral("bonus")}};
    // The reward is recorded before the member is deleted, so that there is a payment whose
    // history has to outlast the member.
    QCOMPARE(m_api->post(QStringLiteral("/api/admin/sales-rewards"), reward, m_admin.token).status, 201);
    QCOMPARE(m_api->del(path + QStringLiteral("/%1").arg(id), m_admin.token).status, 200);
    QCOMPARE(m_api->del(path + QStringLiteral("/%1").arg(id), m_admin.token).status, 404);
    QVERIFY(!offered().contains(QStringLiteral("Kiran Das")));
    // The reward keeps the member's name and the paying administrator's.
    const QJsonArray rewards = m_api->get(QStringLiteral("/api/admin/sales-rewards?page=1&pageSize=8&q=kiran"), m_admin.token).object()[QStringLiteral("rewards")].toArray();
    // The search by name still finds the reward, although the member no longer exists.
    QCOMPARE(rewards.size(), 1);
    QCOMPARE(rewards[0][QStringLiteral("salesUserName")].toString(), QStringLiteral("Kiran Das"));
    QCOMPARE(rewards[0][QStringLiteral("salesUserEmail")].toString(), QStringLiteral("kiran@sales.test"));
    QCOMPARE(rewards[0][QStringLiteral("paidByAdminName")].toString(), QStringLiteral("Test boss"));
    QCOMPARE(rewards[0][QStringLiteral("paymentMode")].toString(), QStringLiteral("bank"));
    QCOMPARE(rewards[0][QStringLiteral("rewardType")].toString(), QStringLiteral("bonus"));
    QCOMPARE(rewards[0][QStringLiteral("rewardDate")].toString(), QStringLiteral("2025-02-01"));
}

void AdminTest::rewards_data()
{
    // Each row changes one field of an otherwise valid reward, so a refusal can only come from
    // that field.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("status");
    // The smallest accepted amount is tested from both sides: 1 passes and 0.5 does not. An amount
    // may have two decimals but not three, so 2.35 passes and 2.345 does not, even though 2.35 has
    // no exact binary form.
    QTest::newRow("1") << "amount" << QJsonValue(1) << 201;
    QTest::newRow("2.35") << "amount" << QJsonValue(2.35) << 201;
    QTest::newRow("0.5") << "amount" << QJsonValue(0.5) << 422;
    QTest::newRow("2.345") << "amount" << QJsonValue(2.345) << 422;
    // A null value means the field is left out, unlike the empty texts further down, which are
    // sent.
    QTest::newRow("no amount") << "amount" << QJsonValue() << 422;
    QTest::newRow("amount as text") << "amount" << QJsonValue(QStringLiteral("5")) << 422;
    QTest::newRow("no member") << "salesUserId" << QJsonValue(QString()) << 422;
    QTest::newRow("unknown member") << "salesUserId" << QJsonValue(987654) << 422;
    QTest::newRow("no date") << "rewardDate" << QJsonValue(QString()) << 422;
    // The form of the date is right but the day does not exist, so checking the pattern alone
    // would not be enough.
    QTest::newRow("bad date") << "rewardDate" << QJsonValue(QStringLiteral("2025-02-30")) << 422;
    QTest::newRow("bad mode") << "paymentMode" << QJsonValue(QStringLiteral("crypto")) << 422;
    QTest::newRow("bad type") << "rewardType" << QJsonValue(QStringLiteral("gift")) << 422;
}

void AdminTest::rewards()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(int, status);
    const Reply member = m_api->post(QStringLiteral("/api/admin/sales-members"), {{QStringLiteral("fullName"), QStringLiteral("Reward member")}}, m_admin.token);
    QCOMPARE(member.status, 201);
    const QString rewards = QStringLiteral("/api/admin/sales-rewards?page=1&pageSize=8&q=");
    // Rewards add up across rows and tests, so the total is compared with its value before this
    // request and not with a fixed figure.
    const double paidBefore = m_api->get(rewards, m_admin.token).object()[QStringLiteral("summary")][QStringLiteral("totalPaid")].toDouble();
    QJsonObject body{{QStringLiteral("salesUserId"), member.object()[QStringLiteral("salesMember")][QStringLiteral("id")]},
                     {QStringLiteral("rewardDate"), QStringLiteral("2025-03-01")}, {QStringLiteral("amount"), 10},
                     {QStringLiteral("paymentMode"), QStringLiteral("upi")}, {QStringLiteral("referenceNo"), QString()},
                     {QStringLiteral("rewardType"), QStringLiteral("referral")}, {QStringLiteral("notes"), QString()}};
    // Removes the field for a null value; otherwise insert replaces the valid value already there.
    if (value.isNull())
        body.remove(field);
    else
        body.insert(field, value);
    const Reply r = m_api->post(QStringLiteral("/api/admin/sales-rewards"), body, m_admin.token);
    QCOMPARE(r.status, status);
    const QJsonObject after = m_api->get(rewards, m_admin.token).object();
    // The accepted rows all change the amount, so the value sent is also the increase expected. An
    // accepted row for another field would need its own figure here, namely the 10 from the body.
    const double added = status == 201 ? value.toDouble() : 0;
    // QCOMPARE compares doubles with a small tolerance, which sums of decimal amounts need. With
    // 500 paid before, the row 2.35 has to give 502.35, and a refused row 500 again.
    QCOMPARE(after[QStringLiteral("summary")][QStringLiteral("totalPaid")].toDouble(), paidBefore + added);
    QVERIFY(!after[QStringLiteral("salesTeam")].toArray().isEmpty());
    QCOMPARE(after[QStringLiteral("pagination")][QStringLiteral("pageSize")].toInt(), 8);
}

void AdminTest::broadcast()
{
    // Declared before the service, so it is destroyed after it and stays reachable for as long as
    // the service runs.
    FakeWhatsApp fake;
    fake.refuse(QStringLiteral("919800000002"), QStringLiteral("(#131026) Message undeliverable"));
    TestService svc;
    // The address is given a trailing slash on purpose: the path checked below must still have no
    // doubled slash. The settings are filled in before the service starts.
    svc.config().whatsappApiUrl = fake.url() + QStringLiteral("/");
    svc.config().whatsappPhoneNumberId = FakeWhatsApp::phoneNumberId();
    svc.config().whatsappAccessToken = fake.token();
    svc.config().whatsappRatePerSecond = 100;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const Account admin = adminAccount(svc, api, QStringLiteral("broadcaster"));
    QVERIFY2(admin.ok(), qPrintable(admin.error));
    auto recipient = [](int row, const QString& name, const QString& phone, const QString& message) {
        return QJsonObject{{QStringLiteral("row"), row}, {QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}, {QStringLiteral("message"), message}};
    };
    // The four recipients cover different cases. The first number has no country code and becomes
    // 919800000001; the second has a plus sign, a space and a hyphen, no name, and a message of
    // its own; the third is already complete; the fourth is too short. Row 3 is left out to show
    // that the row is the sender's label and not a position in the list.
    const QJsonArray recipients{recipient(1, QStringLiteral("Asha"), QStringLiteral(" 98000 00001 "), QString()),
                                recipient(2, QString(), QStringLiteral("+91 98000-00002"), QStringLiteral("Hi {name}, 10% off today")),
                                recipient(4, QStringLiteral("Ravi"), QStringLiteral("919800000003"), QString()),
                                recipient(5, QStringLiteral("Short"), QStringLiteral("12"), QString())};
    const Reply r = api.post(QStringLiteral("/api/admin/whatsapp/broadcast"),
                             {{QStringLiteral("message"), QStringLiteral("Hello {name}, your order is ready.")}, {QStringLiteral("recipients"), recipients}}, admin.token);
    // The request as a whole succeeds although two recipients fail; each failure is reported in
    // its own result.
    QCOMPARE(r.status, 200);
    QVERIFY(!r.body.contains(fake.token().toUtf8()));
    QCOMPARE(r.message(), QStringLiteral("WhatsApp messages sent: 2 of 4."));
    // Each result is turned into one line of row, phone, outcome and error, so order and content
    // are checked in a single comparison. The phone is the cleaned number, as in "12" for the last
    // one, and the provider's error text is passed on word for word.
    QStringList results;
    for (const QJsonValue& v : r.object()[QStringLiteral("results")].toArray())
        results << QStringLiteral("%1 %2 %3 %4").arg(v[QStringLiteral("row")].toInt()).arg(v[QStringLiteral("phone")].toString())
                       .arg(v[QStringLiteral("sent")].toBool() ? QStringLiteral("true") : QStringLiteral("false")).arg(v[QStringLiteral("error")].toString());
    QCOMPARE(results, (QStringList{QStringLiteral("1 919800000001 true "), QStringLiteral("2 919800000002 false (#131026) Message undeliverable"),
                                   QStringLiteral("4 919800000003 true "), QStringLiteral("5 12 false Not a valid phone number.")}));

    // Keyed by phone number, so the order in which the messages arrive does not matter.
    QMap<QString, QString> texts;
    for (const FakeWhatsApp::Message& m : fake.messages()) {
        QCOMPARE(m.path, QStringLiteral("/v21.0/%1/messages").arg(FakeWhatsApp::phoneNumberId()));
        QCOMPARE(m.authorization, QStringLiteral("Bearer ") + fake.token());
        QCOMPARE(m.body[QStringLiteral("messaging_product")].toString(), QStringLiteral("whatsapp"));
        QCOMPARE(m.body[QStringLiteral("type")].toString(), QStringLiteral("text"));
        texts.insert(m.body[QStringLiteral("to")].toString(), m.body[QStringLiteral("text")][QStringLiteral("body")].toString());
    }
    // Three messages reached the provider: the refused one was attempted, the one with the invalid
    // number never left. A missing name becomes "Customer", a recipient's own message replaces the
    // common one, and the "%" in "10% off" stays as it is.
    QCOMPARE(texts, (QMap<QString, QString>{{QStringLiteral("919800000001"), QStringLiteral("Hello Asha, your order is ready.")},
                                            {QStringLiteral("919800000002"), QStringLiteral("Hi Customer, 10% off today")},
                                            {QStringLiteral("919800000003"), QStringLiteral("Hello Ravi, your order is ready.")}}));

    // All 1001 numbers are valid and different, for example 9800000007 for i = 7, so the length of
    // the list is the only reason for the refusal.
    QJsonArray tooMany;
    for (int i = 1; i <= 1001; ++i)
        tooMany.append(recipient(i, QString(), QStringLiteral("98%1").arg(i, 8, 10, QLatin1Char('0')), QString()));
    QCOMPARE(api.post(QStringLiteral("/api/admin/whatsapp/broadcast"), {{QStringLiteral("message"), QStringLiteral("x")}, {QStringLiteral("recipients"), tooMany}}, admin.token).status, 413);
    // The count is still 3, so the long list was turned down before any of it was sent. QCOMPARE
    // wants both sides of the same type, hence size_t.
    QCOMPARE(fake.messages().size(), size_t(3));
}

void AdminTest::broadcastRefusals()
{
    // The shared service has no provider settings.
    const QJsonObject body{{QStringLiteral("message"), QStringLiteral("Hello")},
                           {QStringLiteral("recipients"), QJsonArray{QJsonObject{{QStringLiteral("row"), 1}, {QStringLiteral("phone"), QStringLiteral("9800000001")}}}}};
    const Reply r = m_api->post(QStringLiteral("/api/admin/whatsapp/broadcast"), body, m_admin.token);
    QCOMPARE(r.status, 503);
    // The reply names every missing setting at once, so they need not be discovered one after the
    // other.
    for (const char* setting : {"QUORVIX_WHATSAPP_API_URL", "QUORVIX_WHATSAPP_PHONE_NUMBER_ID", "QUORVIX_WHATSAPP_ACCESS_TOKEN"})
        QVERIFY2(r.message().contains(QLatin1String(setting)), qPrintable(r.message()));

    // A plain http:// provider address elsewhere than this machine would carry the token in the clear.
    TestService svc;
    svc.config().whatsappApiUrl = QStringLiteral("http://graph.example.com/v21.0");
    // The other two settings are filled in, so that only the address can be the reason for the
    // refusal.
    svc.config().whatsappPhoneNumberId = QStringLiteral("123");
    svc.config().whatsappAccessToken = QStringLiteral("secret-token");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const Account admin = adminAccount(svc, api, QStringLiteral("plain-http"));
    const Reply plain = api.post(QStringLiteral("/api/admin/whatsapp/broadcast"), body, admin.token);
    QCOMPARE(plain.status, 503);
    QVERIFY(plain.message().contains(QLatin1String("QUORVIX_WHATSAPP_API_URL")));
    // A setting that is present must not be reported as missing, and its value must not appear
    // anywhere in the reply.
    QVERIFY(!plain.message().contains(QLatin1String("QUORVIX_WHATSAPP_ACCESS_TOKEN")));
    QVERIFY(!plain.body.contains("secret-token"));
}

// Runs the tests with a QCoreApplication, which gives the network code its event loop without
// needing a display. The moc output is included below because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(AdminTest)
#include "tst_admin.moc"
