// Money and quantities on both databases: numbers that are not finite, negative where a price or a
// rate cannot be, or beyond the bounds of every resource are refused with 422 naming the field and
// store nothing; rows stored before the bounds (totals near the 64-bit limit) leave every figures
// answer at 200 and the administrator's revenue at or above 0.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv::test;
namespace db = qv::server::db;

namespace {

// Compact form, used for every request body that this file builds as bytes.
QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Quantity and rate are QJsonValue so that a case can send a number or a text. The entries of
// extra go in last and insert() replaces an existing key, so extra can add taxRate or cost and
// could also override one of the defaults.
QJsonObject line(const QJsonValue& quantity, const QJsonValue& rate, const QJsonObject& extra = {})
{
    QJsonObject out{{QStringLiteral("productName"), QStringLiteral("Tea")}, {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), rate}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Client and status are fixed, which leaves the lines and the payment as the only things a case
// varies. An omitted payment is sent as an empty object.
QByteArray document(const QJsonArray& lines, const QJsonObject& payment = {})
{
    return json({{QStringLiteral("payload"), QJsonObject{{QStringLiteral("documentType"), QStringLiteral("invoice")},
                                                          {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ravi")}}},
                                                          {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("status"), QStringLiteral("Sent")}}},
                                                          {QStringLiteral("payment"), payment},
                                                          {QStringLiteral("items"), lines}}}});
}

QByteArray purchase(const QJsonValue& quantity, const QJsonValue& cost, const QJsonValue& paid = 0)
{
    return json({{QStringLiteral("supplierName"), QStringLiteral("Agro")},
                 {QStringLiteral("amountPaid"), paid},
                 {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Rice")},
                                                                  {QStringLiteral("quantity"), quantity},
                                                                  {QStringLiteral("purchasePrice"), cost}}}}});
}

// Sends one field besides the name, so a refusal can only concern that field.
QByteArray item(const char* field, const QJsonValue& value)
{
    return json({{QStringLiteral("productName"), QStringLiteral("Rice")}, {QLatin1String(field), value}});
}

// The date is fixed in the past; the test that needs an expense inside today's period changes it
// in the database afterwards.
QByteArray expense(const QJsonValue& amount)
{
    return json({{QStringLiteral("expenseDate"), QStringLiteral("2025-01-05")}, {QStringLiteral("amount"), amount}});
}

} // namespace

// Qt Test runs initTestCase first and then the test slots in declaration order, calling
// refused_data to supply the rows for refused. The first two tests share one service, account and
// item; the last starts its own service, because it overwrites whole tables.
class MoneyBoundsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void edgesAccepted();
    void figuresSurviveHugeStoredRows();

private:
    // Kept out of the private slots section, so Qt Test does not treat it as a test.
    QString stored();

    // Declared before the client, so the client, destroyed in reverse order, goes away first.
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_me;
    // Set by initTestCase and read when refused_data builds its paths, so the item must exist
    // before the data rows are made.
    qint64 m_item = 0;
};

void MoneyBoundsTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("bounds"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
    // This item is the target of the PUT cases, and its row gives stored() values that a wrongly
    // accepted update would change.
    const Reply created = m_api->send(QStringLiteral("POST"), QStringLiteral("/api/items"), item("sellingPrice", 40), m_me.token);
    QVERIFY2(created.status == 201, qPrintable(created.describe()));
    // toInteger() gives 0 when the id is absent, and the later item paths would then point at
    // /api/items/0.
    m_item = created.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
}

// What a refused request could have changed: every row of the account's money and stock tables.
QString MoneyBoundsTest::stored()
{
    // Reads the tables directly, so the comparison does not depend on what the API chooses to
    // report.
    auto database = m_svc.openDatabase();
    db::Sql sql(*database);
    QString out;
    // The aliases a and b give every query the same shape, so one loop can read them all. The
    // first four tables contribute only their row count (two rows read as "2/0 "), while items
    // contribute the values of each row, so an update in place shows as well as an insert. No
    // query filters by account.
    for (const char* query : {"SELECT COUNT(*) AS a, 0 AS b FROM invoices", "SELECT COUNT(*) AS a, 0 AS b FROM purchases",
                              "SELECT COUNT(*) AS a, 0 AS b FROM expenses", "SELECT COUNT(*) AS a, 0 AS b FROM stock_movements",
                              "SELECT selling_price_paise AS a, tax_rate AS b FROM items", "SELECT opening_quantity AS a, purchase_price_paise AS b FROM items"}) {
        for (const db::Row& row : sql.all(QLatin1String(query)))
            out += row.value(QStringLiteral("a")).toString() + QLatin1Char('/') + row.value(QStringLiteral("b")).toString() + QLatin1Char(' ');
    }
    return out;
}

// Column names and types must match the QFETCH calls in refused(). Qt Test stores the streamed
// string literals as QString decoded from UTF-8, which the × and ₹ in the expected messages need.
void MoneyBoundsTest::refused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    // No test saves this number successfully, so an accepted PUT would add an invoice and change
    // the count in stored().
    const QString doc = QStringLiteral("/api/invoices/INV-9");
    const QString items = QStringLiteral("/api/items");
    const QString oneItem = QStringLiteral("/api/items/%1").arg(m_item);
    const QString purchases = QStringLiteral("/api/purchases");
    const QString expenses = QStringLiteral("/api/expenses");

    // Document lines and payment.
    QTest::newRow("line tax rate 1e308") << "PUT" << doc << document({line(1, 10, {{"taxRate", 1e308}})}) << "Line 1: the tax rate must be at most 100.";
    QTest::newRow("line tax rate negative") << "PUT" << doc << document({line(1, 10, {{"taxRate", -5}})}) << "Line 1: the tax rate must not be negative.";
    QTest::newRow("line rate 1e308") << "PUT" << doc << document({line(1, 1e308)}) << "Line 1: the rate is too large.";
    // An ordinary finite number, refused by the limit on the rate itself; the 6e12 used in the
    // document total case passes that limit.
    QTest::newRow("line rate of 10^13") << "PUT" << doc << document({line(1, 1e13)}) << "Line 1: the rate is too large.";
    // The first line is valid, so this also checks that the message counts lines from 1 and names
    // the offending one.
    QTest::newRow("quantity 1e308") << "PUT" << doc << document({line(1, 10), line(1e308, 1)}) << "Line 2: the quantity is too large.";
    // JSON has no literal for infinity or NaN, and Qt writes such doubles as null, so these two
    // cases carry them as text.
    QTest::newRow("quantity as text inf") << "PUT" << doc << document({line(QStringLiteral("inf"), 1)}) << "Line 1: the quantity must be a finite number.";
    QTest::newRow("rate as text NaN") << "PUT" << doc << document({line(1, QStringLiteral("nan"))}) << "Line 1: the rate must be a finite number.";
    QTest::newRow("cost 1e17") << "PUT" << doc << document({line(1, 10, {{"cost", 1e17}})}) << "Line 1: the cost is too large.";
    // Each factor is acceptable alone, but 1e8 × 1e6 = 1e14 is not, so the product needs its own
    // check.
    QTest::newRow("quantity × rate beyond paise") << "PUT" << doc << document({line(1e8, 1e6)}) << "Line 1: quantity × rate is too large.";
    // With a rate of 1 the sale side is only 1e6; it is the cost side, 1e6 × 1e8 = 1e14, that must
    // be refused.
    QTest::newRow("quantity × cost beyond paise") << "PUT" << doc << document({line(1e6, 1, {{"cost", 1e8}})}) << "Line 1: quantity × cost is too large.";
    // Each line passes at 6e12, and only their sum of 1.2e13 is over the limit.
    QTest::newRow("total beyond the bounds") << "PUT" << doc << document({line(1, 6e12), line(1, 6e12)}) << "The document total is too large.";
    // Rates in the payment belong to the whole document, so these messages carry no line prefix.
    QTest::newRow("payment tax rate 1e308") << "PUT" << doc << document({line(1, 10)}, {{"taxRate", 1e308}}) << "The tax rate must be at most 100.";
    QTest::newRow("payment tax rate negative") << "PUT" << doc << document({line(1, 10)}, {{"taxRate", -18}}) << "The tax rate must not be negative.";
    QTest::newRow("discount 1e308") << "PUT" << doc << document({line(1, 10)}, {{"discount", 1e308}}) << "The discount is too large.";

    // Items, created and updated.
    QTest::newRow("item negative price") << "POST" << items << item("sellingPrice", -1) << "Selling price must not be negative.";
    // Sent as text to show that the sign is checked after conversion to a number.
    QTest::newRow("item negative purchase price") << "POST" << items << item("purchasePrice", QStringLiteral("-0.5")) << "Purchase price must not be negative.";
    QTest::newRow("item price 1e17") << "POST" << items << item("wholesalePrice", 1e17) << "Wholesale price is too large.";
    QTest::newRow("item negative tax rate") << "POST" << items << item("taxRate", -18) << "Tax rate must not be negative.";
    QTest::newRow("item tax rate 1e308") << "PUT" << oneItem << item("taxRate", 1e308) << "Tax rate must be at most 100.";
    QTest::newRow("item quantity 1e308") << "PUT" << oneItem << item("openingQuantity", 1e308) << "Opening quantity is too large.";
    QTest::newRow("item negative price, update") << "PUT" << oneItem << item("sellingPrice", -40) << "Selling price must not be negative.";

    // Purchases and expenses.
    QTest::newRow("purchase quantity 1e308") << "POST" << purchases << purchase(1e308, 10) << "Line 1: quantity is too large.";
    // Purchase line messages use the JSON field name as it is sent, unlike the worded names for
    // document lines.
    QTest::newRow("purchase price 1e17") << "POST" << purchases << purchase(1, 1e17) << "Line 1: purchasePrice is too large.";
    // The same 1e14 product as in the document case, but for a purchase it is reported against the
    // total, not the line.
    QTest::newRow("purchase total beyond the bounds") << "POST" << purchases << purchase(1e8, 1e6) << "The purchase total is too large.";
    // 2 × 50 = 100.00, so 100.01 is over by a single paisa; edgesAccepted() pays exactly 100 for
    // the same purchase and is accepted.
    QTest::newRow("purchase paid above the total") << "POST" << purchases << purchase(2, 50, 100.01)
                                                   << "Amount paid (₹100.01) is more than the purchase total (₹100.00).";
    // 3 × 10.5 = 31.50 against 31.51, with all three figures as text: they must be converted
    // before the comparison, and the message still shows two decimals.
    QTest::newRow("purchase paid above the total, as text") << "POST" << purchases << purchase(QStringLiteral("3"), QStringLiteral("10.5"), QStringLiteral("31.51"))
                                                            << "Amount paid (₹31.51) is more than the purchase total (₹31.50).";
    QTest::newRow("expense 1e308") << "POST" << expenses << expense(1e308) << "Amount is too large.";
}

void MoneyBoundsTest::refused()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // Taken for each row just before the request, so whatever earlier rows left behind does not
    // matter.
    const QString before = stored();
    const Reply r = m_api->send(method, path, body, m_me.token);
    QCOMPARE(r.status, 422);
    // The whole text is compared, which pins the field and line number as well as the refusal.
    QCOMPARE(r.message(), message);
    QCOMPARE(stored(), before);
}

// The bounds themselves, and what the totals read as 0 (text that is no number), stay accepted.
void MoneyBoundsTest::edgesAccepted()
{
    // 999999999 × 5000 = 4999999995000, and a tax rate of 100 doubles it to 9999999990000, just
    // under 1e13. The cost side, 999999999 × 10000, reaches the same figure. The second line adds
    // 0 to the total.
    const Reply saved = m_api->send(QStringLiteral("PUT"), QStringLiteral("/api/invoices/EDGE-1"),
                                    document({line(999999999, 5e3, {{"taxRate", 100}, {"cost", 1e4}}), line(QStringLiteral(""), QStringLiteral("n/a"))},
                                             {{"taxRate", 0}, {"discount", 0}}),
                                    m_me.token);
    QVERIFY2(saved.status == 200, qPrintable(saved.describe()));
    QCOMPARE(saved.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("total")).toDouble(), 9999999990000.0);
    // 100 is the inclusive upper limit of the rate. This changes the shared item for any test that
    // runs later on the same service.
    const Reply rate = m_api->send(QStringLiteral("PUT"), QStringLiteral("/api/items/%1").arg(m_item), item("taxRate", 100), m_me.token);
    QVERIFY2(rate.status == 200, qPrintable(rate.describe()));
    const Reply paidInFull = m_api->send(QStringLiteral("POST"), QStringLiteral("/api/purchases"), purchase(2, 50, 100), m_me.token);
    QVERIFY2(paidInFull.status == 201, qPrintable(paidInFull.describe()));
}

// Rows written before the bounds existed, made directly: two sales whose totals add past 2^63
// paise, extreme line figures, a stock of 1e308 at a huge price, a huge purchase and expense, in
// two accounts. Every figures answer stays 200 and no money figure turns negative.
void MoneyBoundsTest::figuresSurviveHugeStoredRows()
{
    // A separate service, since the updates below have no account filter and would spoil the
    // shared data.
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(shop, api, "huge-shop");
    QV_ACCOUNT(other, api, "huge-other");
    QV_ACCOUNT(boss, api, "huge-admin");
    // Read once, so that the stored expense date and the requested period agree.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const QByteArray sale = document({line(2, 50, {{"cost", 10}})});
    // The rows are first made through the API with small, valid figures and enlarged by SQL
    // afterwards, because the API refuses the huge ones. Two invoices per account are the fewest
    // whose 2^62 totals leave the 64-bit range.
    for (const Account* who : {&shop, &other}) {
        for (const char* number : {"/api/invoices/BIG-1", "/api/invoices/BIG-2"})
            QCOMPARE(api.send(QStringLiteral("PUT"), QLatin1String(number), sale, who->token).status, 200);
        QCOMPARE(api.send(QStringLiteral("POST"), QStringLiteral("/api/items"), item("purchasePrice", 10), who->token).status, 201);
        QCOMPARE(api.send(QStringLiteral("POST"), QStringLiteral("/api/purchases"), purchase(1, 10), who->token).status, 201);
        QCOMPARE(api.send(QStringLiteral("POST"), QStringLiteral("/api/expenses"), expense(5), who->token).status, 201);
    }
    // Carries the same name as the client in the sale documents; its id is needed for the ledger
    // request.
    const Reply customer = api.post(QStringLiteral("/api/customers"), {{QStringLiteral("fullName"), QStringLiteral("Ravi")}}, shop.token);
    QCOMPARE(customer.status, 201);
    const qint64 customerId = customer.object().value(QStringLiteral("customer")).toObject().value(QStringLiteral("id")).toInteger();
    {
        // The block ends the lifetime of the connection and the Sql object before the requests
        // start. Sql refers to the connection, so it is declared second.
        auto database = svc.openDatabase();
        db::Sql sql(*database);
        const qint64 huge = Q_INT64_C(4611686018427387904); // 2^62: two of them pass the 64-bit range
        // Changes the role of an existing account; the token it received before the change is the
        // one used for the admin requests below.
        sql.exec(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {boss.id});
        // Each account's two sales now add up to 2^63, which would wrap to a negative number in
        // signed 64 bits. The four sales of both accounts add up to 2^64, which would wrap to
        // exactly 0.
        sql.exec(QStringLiteral("UPDATE invoices SET total_paise = ?"), {huge});
        sql.exec(QStringLiteral("UPDATE sale_items SET revenue_paise = ?, cost_paise = ?, quantity = ?"), {huge, huge, 1e300});
        // Both factors can be stored, but 1e308 × 2^62 exceeds the largest double, so a plain
        // product for the stock value would be infinite.
        sql.exec(QStringLiteral("UPDATE items SET opening_quantity = ?, purchase_price_paise = ?, selling_price_paise = ?"), {1e308, huge, huge});
        sql.exec(QStringLiteral("UPDATE purchases SET total_paise = ?"), {huge});
        // Moves the expenses to today so that they fall within the period requested below.
        sql.exec(QStringLiteral("UPDATE expenses SET amount_paise = ?, expense_date = ?"), {huge, today});
    }
    // One arg() call fills both places marked %1, giving a period of a single day.
    const QString period = QStringLiteral("startDate=%1&endDate=%1").arg(today);
    // The ledger path ends in "&" because the period is appended to its customerId parameter.
    for (const QString& path : {QStringLiteral("/api/inventory/dashboard"), QStringLiteral("/api/inventory/reports"),
                                QStringLiteral("/api/stock/movements"),
                                QStringLiteral("/api/reports/financial?") + period,
                                QStringLiteral("/api/reports/ledger?customerId=%1&").arg(customerId) + period,
                                QStringLiteral("/api/expenses"), QStringLiteral("/api/purchases")}) {
        const Reply r = api.get(path, shop.token);
        QVERIFY2(r.status == 200, qPrintable(path + QLatin1Char(' ') + r.describe()));
    }
    const QJsonObject dashboard = api.get(QStringLiteral("/api/inventory/dashboard"), shop.token).object();
    QVERIFY2(dashboard.value(QStringLiteral("todaySales")).toDouble() > 0, qPrintable(QJsonDocument(dashboard).toJson()));
    QVERIFY(dashboard.value(QStringLiteral("stockValue")).toDouble() >= 0);
    const Reply summary = api.get(QStringLiteral("/api/admin/summary"), boss.token);
    QVERIFY2(summary.status == 200, qPrintable(summary.describe()));
    const QJsonObject totals = summary.object().value(QStringLiteral("summary")).toObject();
    // Must be strict: the revenue of both accounts together could wrap to 0, which a check for
    // "not negative" would let through.
    QVERIFY2(totals.value(QStringLiteral("totalRevenue")).toDouble() > 0, qPrintable(QString::fromUtf8(summary.body)));
    const Reply users = api.get(QStringLiteral("/api/admin/users?page=1&pageSize=8&q="), boss.token);
    QVERIFY2(users.status == 200, qPrintable(users.describe()));
    // Here 0 is allowed, because the administrator's own account has no sales.
    for (const QJsonValue& u : users.object().value(QStringLiteral("users")).toArray())
        QVERIFY2(u.toObject().value(QStringLiteral("revenue")).toDouble() >= 0, qPrintable(QString::fromUtf8(users.body)));
}

// The tests need no GUI, so the main function creates a QCoreApplication. The .moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(MoneyBoundsTest)
#include "tst_money_bounds.moc"
