// The business figures on both databases, against one small shop whose every figure is worked out by
// hand: five items (one a service), two purchases, seven documents (five sales of four kinds, one of
// them edited, a quotation and a cancelled invoice) and three expenses. Also: refused periods, another
// account's customer, the stock movements list and documents saved before their figures were kept.
//
// The shop, with T the business day today (Asia/Kolkata):
//   items  Rice 5kg  8901  stock 50  cost 200  price 250  reorder 10
//          Soap      8902  stock 8   cost 20   price 30   reorder 10
//          Pen       —     stock 0   cost 5    price 10
//          Notebook  8904  stock 30  cost 40   price 60
//          Repair    (a service)
//   purchases today  Agro Traders: Rice ×10 @ 200 = 2000; Stationery Hub: notebook ×10 @ 40, Bags ×5 @ 10 = 450
//   INV-1   invoice  Ravi Kumar    T    Paid   Rice 2 @ 250 (cost 200), Soap 3 @ 30 at 5% tax (cost 20) = 594.50, payable 595
//   RCP-1   receipt  —             T-1  Draft  soap 2 @ 30 (no cost), Gift wrap 1 @ 15 (cost 5), discount 5 = 70
//   QT-1    quotation Ravi Kumar   T           Rice 5 @ 250                        not a sale
//   INV-2   invoice  Ravi Kumar    T-2  saved, then Cancelled: Rice 1 @ 250       not a sale
//   INV-3   invoice  Meena Stores  T-3  Rice 4 @ 250, edited to Rice 3 @ 260 + Pen 2 @ 10, Sent = 800
//   BINV-1  barcode  ravi kumar    T-40 Sent   "Soap bar" by barcode 8902, 1 @ 30 (cost 20) = 30
//   KB-1    kacha    Meena Stores  no issue date (created today)  Rice 1 @ 240 (cost 200) = 240
//   expenses  Rent 1000 (T-2), Tea 50.25 (T), Fuel 300 (T-10)
// Stock after: Rice 54, Soap 2 (low), Pen -2 (out), Notebook 40 (no sales: dead).
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"
#include "rules/MenuKeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <functional>
#include <set>

using namespace qv::test;

namespace {

// Days are counted in this zone whatever the zone of the test machine. It is 5:30 ahead of UTC, so
// 20:00 UTC is already 01:30 of the next business day.
const QTimeZone kZone("Asia/Kolkata");

QDate businessToday() { return QDateTime::currentDateTimeUtc().toTimeZone(kZone).date(); }

// Builds one document line. An undefined cost or an empty barcode leaves the key out altogether,
// while a tax rate that is not given is sent as null.
QJsonObject line(const QString& name, double quantity, double rate, const QJsonValue& cost = QJsonValue::Undefined,
                 const QString& barcode = {}, const QJsonValue& taxRate = QJsonValue::Null)
{
    QJsonObject out{{QStringLiteral("productName"), name}, {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), rate},
                    {QStringLiteral("taxRate"), taxRate},  {QStringLiteral("unit"), QStringLiteral("PCS")}};
    // Leaving the key out differs from sending a cost of 0: RCP-1's soap has no cost key, and the
    // reports then count the item's purchase price of 20.
    if (!cost.isUndefined())
        out.insert(QStringLiteral("cost"), cost);
    if (!barcode.isEmpty())
        out.insert(QStringLiteral("barcode"), barcode);
    return out;
}

// The tests fill this by position, so the order of the fields matters. Five strings stand in a
// row, and two of them swapped would still compile.
struct Doc {
    QString kind;
    QString number;
    QString client;
    // An ISO date, or empty for a document without a day of its own, which then counts on the day
    // it was created.
    QString issueDate;
    QString status;
    QJsonArray lines;
    // An amount off the whole document, not a rate: RCP-1 has lines of 60 and 15, and a discount
    // of 5 leaves 70.
    double discount = 0;
};

// Turns a Doc into the payload that a save carries. The document's own tax rate is 0, so the tax
// in these tests comes from lines with a rate of their own, such as INV-1's soap at 5%.
QJsonObject payload(const Doc& d)
{
    return {{QStringLiteral("documentType"), d.kind},
            {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), d.client}}},
            {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), d.number}, {QStringLiteral("issueDate"), d.issueDate},
                                                    {QStringLiteral("status"), d.status}}},
            {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}, {QStringLiteral("discount"), d.discount}}},
            {QStringLiteral("items"), d.lines}};
}

// A value as canonical JSON text (keys sorted), for comparisons that print both sides.
QByteArray canonical(const QJsonValue& v) { return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact); }

// Reads any JSON value by wrapping it in an array, since a QJsonDocument holds only an array or an
// object at the top. canonical() wraps its value in the same way.
QJsonValue parsed(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson((QStringLiteral("[") + text + QStringLiteral("]")).toUtf8(), &error);
    // A mistake here is in the test's own text, so the run stops instead of comparing against an
    // empty value.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad expected JSON: %s", qPrintable(text));
    return doc.array().first();
}

// The account's period sums that count: runs left at zero by an edit are dropped, quantities rounded.
QStringList storedSums(qv::server::db::Sql& sql, qint64 account)
{
    // Writes each row as one line of text, so two states of the sums compare as plain lists and a
    // failure shows the differing row. The ORDER BY clauses make the order depend on the keys and
    // not on when a row was written.
    QStringList out;
    // Quantities are doubles, and adding and taking away parts leaves traces such as 0.1 + 0.2 =
    // 0.30000000000000004. Rounding to six decimals hides these, while the paise are whole numbers
    // and are compared exactly.
    for (const auto& row : sql.all(QStringLiteral("SELECT span, first_day, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity, bills FROM sale_item_sums "
                                                  "WHERE account_id = ? AND bills <> 0 ORDER BY span, first_day, item_id"),
                                   {account}))
        out << QStringLiteral("item %1/%2/%3: %4 %5 %6 %7 %8")
                   .arg(row.value("span").toInt()).arg(row.value("first_day").toLongLong()).arg(row.value("item_id").toLongLong())
                   .arg(std::round(row.value("quantity").toDouble() * 1e6) / 1e6).arg(row.value("revenue_paise").toLongLong())
                   .arg(row.value("cost_paise").toLongLong()).arg(std::round(row.value("uncosted_quantity").toDouble() * 1e6) / 1e6)
                   .arg(row.value("bills").toLongLong());
    // The bill sums have the quarter as a further key, so one day or longer run can give several
    // rows here.
    for (const auto& row : sql.all(QStringLiteral("SELECT span, first_day, quarter, bills, revenue_paise, tax_paise FROM sale_bill_sums "
                                                  "WHERE account_id = ? AND bills <> 0 ORDER BY span, first_day, quarter"),
                                   {account}))
        out << QStringLiteral("bills %1/%2/%3: %4 %5 %6")
                   .arg(row.value("span").toInt()).arg(row.value("first_day").toLongLong()).arg(row.value("quarter").toInt())
                   .arg(row.value("bills").toLongLong()).arg(row.value("revenue_paise").toLongLong()).arg(row.value("tax_paise").toLongLong());
    return out;
}

} // namespace

// The tests up to stockMovements() read one shop that buildShop() sets up once, and Qt Test runs
// them in the order declared. documentsSavedBeforeFiguresWereKept() adds an invoice to that shop,
// so it has to stay after the tests that check figures worked out by hand. The last two register
// accounts of their own.
class FiguresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void dashboard();
    void inventoryReports();
    void barcodeAnalytics();
    void financialReport();
    void partyLedgers();
    void stockMovements();
    void refusals_data();
    void refusals();
    void anotherAccountSeesNothing();
    void documentsSavedBeforeFiguresWereKept();
    void sumsFollowSaves();
    void sumsBuiltWhileSaving();

private:
    QJsonObject answer(const QString& path);
    // Counts from m_today and not from the clock, so the dates saved and the dates expected stay
    // in step. Days in the past have a negative offset.
    QString day(int offset) const { return m_today.addDays(offset).toString(Qt::ISODate); }
    // The expected JSON with {T} and {T-n} standing for business days.
    QJsonValue expected(QString text) const;
    qint64 createItem(const QJsonObject& body);
    // Saves under the document's number, so a second call with the same number edits the first. An
    // empty token stands for the shop's.
    QJsonObject saveDocument(const Doc& d, const QString& token = {});
    void buildShop();

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_shop;
    Account m_stranger;
    // The business day on which the shop was built; day() and expected() count from it.
    QDate m_today;
    qint64 m_ravi = 0;
    qint64 m_meena = 0;
    // A customer with the same name as m_ravi but in the other account, for the ledger that must
    // not be found.
    qint64 m_strangersCustomer = 0;
    // Taken from the service's answers and not from the clock here, since the hour may turn while
    // the shop is built and the peak hours are compared hour by hour.
    std::vector<qint64> m_saleTimes; // creation times of the five sales (ms)
};

// Both sides become JSON text with sorted keys, so the order in which keys are written does not
// matter, but the order of lists does. It calls expected() and so works only inside this class.
#define QV_COMPARE_JSON(actual, text) QCOMPARE(canonical(actual), canonical(expected(QStringLiteral(text))))

void FiguresTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_shop = registerAccount(*m_api, QStringLiteral("figures-shop"));
    QVERIFY2(m_shop.ok(), qPrintable(m_shop.error));
    saveMenus(m_svc, m_shop, qv::menus::allKeys()); // analytics is granted by name only
    m_stranger = registerAccount(*m_api, QStringLiteral("figures-stranger"));
    QVERIFY2(m_stranger.ok(), qPrintable(m_stranger.error));
    // Set before buildShop(), whose dates all come from day(). From here on init() checks that the
    // day has not changed.
    m_today = businessToday();
    buildShop();
}

// Figures are of "today": a run across midnight in Kolkata cannot check them.
void FiguresTest::init()
{
    // A skip in init() also skips the test function that was about to run, so after midnight the
    // remaining tests are reported as skipped and not as failed.
    if (businessToday() != m_today)
        QSKIP("the business day changed during the test");
}

QJsonObject FiguresTest::answer(const QString& path)
{
    // A refused request is only logged here and its body is returned all the same, so the
    // comparison that follows fails with the reason printed above it.
    const Reply r = m_api->get(path, m_shop.token);
    if (r.status != 200)
        qWarning("%s: %s", qPrintable(path), qPrintable(r.describe()));
    return r.object();
}

QJsonValue FiguresTest::expected(QString text) const
{
    // Knows offsets up to 60 days; a larger one would stay in the text as written. The closing
    // brace is part of what is searched for, so {T-1} is not found inside {T-10}.
    for (int n = 60; n >= 1; --n)
        text.replace(QStringLiteral("{T-%1}").arg(n), day(-n));
    return parsed(text.replace(QStringLiteral("{T}"), day(0)));
}

qint64 FiguresTest::createItem(const QJsonObject& body)
{
    const Reply r = m_api->post(QStringLiteral("/api/items"), body, m_shop.token);
    // QCOMPARE and QVERIFY leave the function with a plain return, which does not fit one that
    // returns a value. qFatal() ends the run instead, as nothing after this could be checked
    // without the item.
    if (r.status != 201)
        qFatal("item: %s", qPrintable(r.describe()));
    return r.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
}

QJsonObject FiguresTest::saveDocument(const Doc& d, const QString& token)
{
    // The number is part of the path, and the same number again replaces the document. That is how
    // INV-2 is cancelled and INV-3 edited.
    const Reply r = m_api->put(QStringLiteral("/api/invoices/") + d.number, {{QStringLiteral("payload"), payload(d)}}, token.isEmpty() ? m_shop.token : token);
    if (r.status != 200)
        qFatal("document %s: %s", qPrintable(d.number), qPrintable(r.describe()));
    return r.object().value(QStringLiteral("invoice")).toObject();
}

// Fills the shop in an order that matters: the items come first, so that purchases and sales can
// find them and move their stock. Rice ends at 50 + 10 − 2 − 3 − 1 = 54 and Soap at 8 − 3 − 2 − 1
// = 2; the units of the cancelled INV-2 come back.
void FiguresTest::buildShop()
{
    const auto item = [](const QString& name, const QString& barcode, double stock, double cost, double price, const QJsonValue& reorder) {
        return QJsonObject{{QStringLiteral("productName"), name}, {QStringLiteral("barcode"), barcode},   {QStringLiteral("openingQuantity"), stock},
                           {QStringLiteral("purchasePrice"), cost}, {QStringLiteral("sellingPrice"), price}, {QStringLiteral("reorderLevel"), reorder}};
    };
    // Only this id is kept, for the one purchase line that names its item by id. The other lines
    // have to be matched by name or barcode.
    const qint64 rice = createItem(item(QStringLiteral("Rice 5kg"), QStringLiteral("8901"), 50, 200, 250, 10));
    createItem(item(QStringLiteral("Soap"), QStringLiteral("8902"), 8, 20, 30, 10));
    createItem(item(QStringLiteral("Pen"), QString(), 0, 5, 10, QJsonValue::Null));
    createItem(item(QStringLiteral("Notebook"), QStringLiteral("8904"), 30, 40, 60, QJsonValue::Null));
    // Has a price but no stock or cost. The dashboard counts 4 products, so a service must not be
    // among them.
    QJsonObject service = item(QStringLiteral("Repair"), QString(), 0, 0, 500, QJsonValue::Null);
    service.insert(QStringLiteral("itemType"), QStringLiteral("Service"));
    createItem(service);

    const auto purchaseLine = [](const QJsonValue& id, const QString& name, double quantity, double cost) {
        return QJsonObject{{QStringLiteral("productId"), id}, {QStringLiteral("productName"), name}, {QStringLiteral("quantity"), quantity},
                           {QStringLiteral("purchasePrice"), cost}};
    };
    const auto purchase = [&](const QString& supplier, const QJsonArray& lines) {
        const Reply r = m_api->post(QStringLiteral("/api/purchases"),
                                    {{QStringLiteral("supplierId"), QJsonValue()}, {QStringLiteral("supplierName"), supplier},
                                     {QStringLiteral("amountPaid"), 0}, {QStringLiteral("notes"), QString()},
                                     {QStringLiteral("status"), QStringLiteral("received")}, {QStringLiteral("items"), lines}},
                                    m_shop.token);
        if (r.status != 201)
            qFatal("purchase: %s", qPrintable(r.describe()));
    };
    // The line carries the item's id, and its 10 units raise Rice from 50 to 60 before any sale.
    purchase(QStringLiteral("Agro Traders"), {purchaseLine(rice, QStringLiteral("Rice 5kg"), 10, 200)});
    // Neither line has an id. "notebook" must find the item Notebook in spite of its case and
    // raise it to 40. "Bags" is no item: its 50 counts in the purchase total of 450, but no stock
    // moves.
    purchase(QStringLiteral("Stationery Hub"),
             {purchaseLine(QJsonValue(), QStringLiteral("notebook"), 10, 40), purchaseLine(QJsonValue(), QStringLiteral("Bags"), 5, 10)});

    // Saves a document that counts as a sale and notes its creation time. The quotation, the
    // cancelled invoice and INV-3's first save go through saveDocument() directly, so that five
    // times are kept for five sales.
    const auto sale = [this](const Doc& d) {
        m_saleTimes.push_back(QDateTime::fromString(saveDocument(d).value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs).toMSecsSinceEpoch());
    };
    const QString inv = QStringLiteral("invoice");
    // 2 × 250 = 500 without tax and 3 × 30 = 90 with 4.50 of tax make 594.50. The payable total is
    // 595, while the sales figures count the taxable 590.
    sale({inv, QStringLiteral("INV-1"), QStringLiteral("Ravi Kumar"), day(0), QStringLiteral("Paid"),
          {line(QStringLiteral("Rice 5kg"), 2, 250, 200, QStringLiteral("8901"), 0), line(QStringLiteral("Soap"), 3, 30, 20, QStringLiteral("8902"), 5)}});
    // " soap " has spaces, no capital and no barcode, and must still be counted as Soap. The
    // discount of 5 is shared by value over 60 and 15: 4 off the soap, leaving 56, and 1 off the
    // gift wrap, leaving 14.
    sale({QStringLiteral("receipt"), QStringLiteral("RCP-1"), QString(), day(-1), QStringLiteral("Draft"),
          {line(QStringLiteral(" soap "), 2, 30), line(QStringLiteral("Gift wrap"), 1, 15, 5)}, 5});
    // Its 5 Rice must change neither the stock nor a sales figure; had they counted, Rice would
    // end at 49.
    saveDocument({QStringLiteral("quotation"), QStringLiteral("QT-1"), QStringLiteral("Ravi Kumar"), day(0), QStringLiteral("Draft"),
                  {line(QStringLiteral("Rice 5kg"), 5, 250, 200)}});
    // Saved as a draft first, so that its unit of Rice leaves the stock and the cancellation has
    // something to bring back. A document cancelled from the start would not test the return.
    Doc cancelled{inv, QStringLiteral("INV-2"), QStringLiteral("Ravi Kumar"), day(-2), QStringLiteral("Draft"), {line(QStringLiteral("Rice 5kg"), 1, 250, 200)}};
    saveDocument(cancelled);
    cancelled.status = QStringLiteral("Cancelled");
    saveDocument(cancelled);
    // The first save takes 4 Rice at 250. The edit changes quantity and price and adds a line,
    // giving 3 × 260 + 2 × 10 = 800; stock and figures must follow the second version alone.
    Doc edited{inv, QStringLiteral("INV-3"), QStringLiteral("Meena Stores"), day(-3), QStringLiteral("Draft"), {line(QStringLiteral("Rice 5kg"), 4, 250, 200)}};
    saveDocument(edited);
    edited.status = QStringLiteral("Sent");
    edited.lines = {line(QStringLiteral("Rice 5kg"), 3, 260, 200), line(QStringLiteral("Pen"), 2, 10, 5)};
    sale(edited);
    // "Soap bar" is no item's name, so only the barcode 8902 leads to Soap. The client's name
    // differs in case and ends in a space, and must still reach the same customer's ledger.
    sale({QStringLiteral("barcode"), QStringLiteral("BINV-1"), QStringLiteral("ravi kumar "), day(-40), QStringLiteral("Sent"),
          {line(QStringLiteral("Soap bar"), 1, 30, 20, QStringLiteral("8902"), 0)}});
    // The empty issue date is the point of this document: it counts today, by its creation.
    sale({QStringLiteral("kacha"), QStringLiteral("KB-1"), QStringLiteral("Meena Stores"), QString(), QStringLiteral("Draft"),
          {line(QStringLiteral("Rice 5kg"), 1, 240, 200)}});

    // Rent and Tea fall in the seven days that financialReport() asks for and make 1050.25. Fuel,
    // at T-10, lies outside and must not be added.
    for (const auto& [date, category, amount] : {std::tuple{day(-2), "Rent", 1000.0}, {day(0), "Tea", 50.25}, {day(-10), "Fuel", 300.0}}) {
        const Reply r = m_api->post(QStringLiteral("/api/expenses"),
                                    {{QStringLiteral("expenseDate"), date}, {QStringLiteral("category"), QLatin1String(category)},
                                     {QStringLiteral("vendorName"), QStringLiteral("Local")}, {QStringLiteral("paymentMode"), QStringLiteral("cash")},
                                     {QStringLiteral("amount"), amount}},
                                    m_shop.token);
        if (r.status != 201)
            qFatal("expense: %s", qPrintable(r.describe()));
    }
    // Takes the account as an argument because one of the customers belongs to the other account.
    const auto customer = [this](const Account& who, const QString& name, const QString& type, double opening) {
        const Reply r = m_api->post(QStringLiteral("/api/customers"),
                                    {{QStringLiteral("fullName"), name}, {QStringLiteral("partyType"), QStringLiteral("customer")},
                                     {QStringLiteral("openingBalanceType"), type}, {QStringLiteral("openingBalanceAmount"), opening}},
                                    who.token);
        if (r.status != 201)
            qFatal("customer: %s", qPrintable(r.describe()));
        return r.object().value(QStringLiteral("customer")).toObject().value(QStringLiteral("id")).toInteger();
    };
    // The customers are added after the documents, and the documents hold only a client name. The
    // ledgers therefore have to bring the two together by name, for documents older than the
    // customer as well.
    m_ravi = customer(m_shop, QStringLiteral("Ravi Kumar"), QStringLiteral("debit"), 500);
    m_meena = customer(m_shop, QStringLiteral("Meena Stores"), QStringLiteral("credit"), 100);
    m_strangersCustomer = customer(m_stranger, QStringLiteral("Ravi Kumar"), QStringLiteral("debit"), 0);
    // The financial report is headed by this profile, with country code and phone joined into one
    // number.
    const Reply profile = m_api->put(QStringLiteral("/api/company-profile"),
                                     {{QStringLiteral("companyName"), QStringLiteral("Sharma General Store")},
                                      {QStringLiteral("tradeBrandName"), QStringLiteral("Sharma")},
                                      {QStringLiteral("phoneCountryCode"), QStringLiteral("+91")},
                                      {QStringLiteral("phone"), QStringLiteral("9876543210")},
                                      {QStringLiteral("email"), QStringLiteral("accounts@sharma.example")}},
                                     m_shop.token);
    if (profile.status != 200)
        qFatal("profile: %s", qPrintable(profile.describe()));
}

// Stock value is 40 × 40 for Notebook, 54 × 200 for Rice and 2 × 20 for Soap, in all 12440; Pen at
// −2 counts as nothing and does not lower it. Soap is low with 2 against a reorder level of 10,
// while Pen is only out of stock. Soap's 5 sold leave out the sale at T-40.
void FiguresTest::dashboard()
{
    // Today: INV-1 590 taxable (4.50 GST apart) and KB-1 240 (dated by its creation); cost 2×200 + 3×20 + 200.
    QV_COMPARE_JSON(answer(QStringLiteral("/api/inventory/dashboard")), R"({
        "totalProducts": 4, "stockValue": 12440, "lowStockItems": 1, "outOfStock": 1,
        "todaySales": 830, "todayProfit": 170, "todayGst": 4.5, "todayPurchases": 2450,
        "topSelling": [{"name": "Rice 5kg", "quantity": 6}, {"name": "Soap", "quantity": 5}, {"name": "Pen", "quantity": 2}],
        "deadStock": [{"name": "Notebook", "stock": 40}], "deadStockDays": 30})");
}

// Rice brings 500 + 780 + 240 = 1520 and Soap 90 + 56 = 146; with Pen's 20 and the gift wrap's 14
// the revenue is 1700. Cost is 6 × 200 + 5 × 20 + 2 × 5 + 5 = 1315. The gift wrap is no item, so
// it is missing from the products: their profits add up to 376, and its 9 makes the total of 385.
void FiguresTest::inventoryReports()
{
    // The last 7 days hold INV-1, RCP-1, INV-3 and KB-1. Line revenue is each line's taxable value:
    // INV-1 Rice 500 + Soap 90 (its 4.50 of GST apart); RCP-1 Soap 56 + Gift wrap 14 (after the
    // discount); INV-3 Rice 780 + Pen 20. RCP-1's soap has no cost: the item's price (20) counts.
    QV_COMPARE_JSON(answer(QStringLiteral("/api/inventory/reports?days=7")), R"({
        "days": 7,
        "valuation": {"rows": [
            {"name": "Notebook", "stock": 40, "cost": 40, "costValue": 1600, "saleValue": 2400},
            {"name": "Pen", "stock": -2, "cost": 5, "costValue": 0, "saleValue": 0},
            {"name": "Rice 5kg", "stock": 54, "cost": 200, "costValue": 10800, "saleValue": 13500},
            {"name": "Soap", "stock": 2, "cost": 20, "costValue": 40, "saleValue": 60}],
            "totalCostValue": 12440, "totalSaleValue": 15960},
        "lowStock": [{"name": "Soap", "stock": 2, "reorderLevel": 10}],
        "outOfStock": [{"name": "Pen", "stock": -2}],
        "purchases": {"count": 2, "total": 2450, "bySupplier": [{"name": "Agro Traders", "total": 2000}, {"name": "Stationery Hub", "total": 450}]},
        "sales": {"invoices": 4, "revenue": 1700, "gst": 4.5, "itemsSold": 14, "cost": 1315},
        "profit": {"revenue": 1700, "cost": 1315, "profit": 385, "byProduct": [
            {"name": "Rice 5kg", "revenue": 1520, "cost": 1200, "profit": 320},
            {"name": "Soap", "revenue": 146, "cost": 100, "profit": 46},
            {"name": "Pen", "revenue": 20, "cost": 10, "profit": 10}]},
        "fastMoving": [{"name": "Rice 5kg", "quantity": 6, "revenue": 1520}, {"name": "Soap", "quantity": 5, "revenue": 146},
                       {"name": "Pen", "quantity": 2, "revenue": 20}],
        "slowMoving": [{"name": "Notebook", "sold": 0, "stock": 40}, {"name": "Pen", "sold": 2, "stock": -2},
                       {"name": "Soap", "sold": 5, "stock": 2}, {"name": "Rice 5kg", "sold": 6, "stock": 54}],
        "deadStock": [{"name": "Notebook", "stock": 40}]})");
}

// Over 90 days a fifth sale of 30 joins in: revenue is 1730 and the average bill 1730 / 5 = 346. T
// is the busiest day by either measure, with two bills against one on other days and 830 against
// the 800 of T-3. Orders count documents and not units: Rice and Soap are on three each.
void FiguresTest::barcodeAnalytics()
{
    // 90 days add BINV-1 (T-40): its "Soap bar" line is the Soap by barcode.
    const QJsonObject a = answer(QStringLiteral("/api/analytics/barcode?days=90"));
    QJsonArray hours;
    std::array<int, 24> counts{};
    // Hours are those of the business zone, so a sale created at 20:00 UTC counts under hour 1.
    for (const qint64 ms : m_saleTimes)
        ++counts[size_t(QDateTime::fromMSecsSinceEpoch(ms, kZone).time().hour())];
    // The answer lists all 24 hours, those without a sale with a count of 0.
    for (int h = 0; h < 24; ++h)
        hours.append(QJsonObject{{QStringLiteral("hour"), h}, {QStringLiteral("count"), counts[size_t(h)]}});
    QCOMPARE(canonical(a.value(QStringLiteral("peakHours"))), canonical(hours));
    QJsonObject rest = a;
    // The peak hours depend on when the test runs, so they are checked on their own above and
    // taken out before the rest is compared with a fixed text.
    rest.remove(QStringLiteral("peakHours"));
    QV_COMPARE_JSON(rest, R"({
        "days": 90,
        "summary": {"invoices": 5, "revenue": 1730, "gst": 4.5, "itemsSold": 15, "avgBill": 346, "busiestDay": {"date": "{T}"}},
        "mostSold": [{"barcode": "8901", "name": "Rice 5kg", "quantity": 6, "revenue": 1520},
                     {"barcode": "8902", "name": "Soap", "quantity": 6, "revenue": 176},
                     {"barcode": "", "name": "Pen", "quantity": 2, "revenue": 20}],
        "topByOrders": [{"barcode": "8901", "name": "Rice 5kg", "orders": 3, "quantity": 6},
                        {"barcode": "8902", "name": "Soap", "orders": 3, "quantity": 6},
                        {"barcode": "", "name": "Pen", "orders": 1, "quantity": 2}],
        "slowMoving": [{"barcode": "8904", "name": "Notebook", "sold": 0, "stock": 40}, {"barcode": "", "name": "Pen", "sold": 2, "stock": -2},
                       {"barcode": "8901", "name": "Rice 5kg", "sold": 6, "stock": 54}, {"barcode": "8902", "name": "Soap", "sold": 6, "stock": 2}]})");

    // Today alone.
    const QJsonObject none = answer(QStringLiteral("/api/analytics/barcode?days=1"));
    QCOMPARE(none.value(QStringLiteral("summary")).toObject().value(QStringLiteral("invoices")).toInt(), 2); // INV-1, KB-1 today
}

// Covers T-6 to T, both days included, the same seven days as days=7 in the inventory report. The
// summary counts taxable sales, 590 + 70 + 800 + 240 = 1700, while the listed totals add up to
// 1705, because INV-1 is listed at its payable 595. Net is 1700 − 1050.25 = 649.75.
void FiguresTest::financialReport()
{
    const QJsonObject r = answer(QStringLiteral("/api/reports/financial?startDate=%1&endDate=%2").arg(day(-6), day(0)));
    QStringList invoices;
    for (const QJsonValue& v : r.value(QStringLiteral("invoices")).toArray())
        invoices << QStringLiteral("%1:%2:%3:%4:%5")
                        .arg(v[QStringLiteral("invoiceNumber")].toString(), v[QStringLiteral("clientName")].toString(), v[QStringLiteral("status")].toString())
                        .arg(v[QStringLiteral("total")].toDouble())
                        .arg(v[QStringLiteral("payload")][QStringLiteral("invoice")][QStringLiteral("issueDate")].toString());
    // In date order; KB-1 has no issue date and is dated by its creation today, after INV-1.
    QCOMPARE(invoices, QStringList({QStringLiteral("INV-3:Meena Stores:Sent:800:") + day(-3), QStringLiteral("RCP-1::Draft:70:") + day(-1),
                                    QStringLiteral("INV-1:Ravi Kumar:Paid:595:") + day(0), QStringLiteral("KB-1:Meena Stores:Draft:240:")}));
    QStringList expenses;
    for (const QJsonValue& v : r.value(QStringLiteral("expenses")).toArray())
        expenses << QStringLiteral("%1:%2:%3").arg(v[QStringLiteral("category")].toString(), v[QStringLiteral("expenseDate")].toString()).arg(v[QStringLiteral("amount")].toDouble());
    QCOMPARE(expenses, QStringList({QStringLiteral("Rent:%1:1000").arg(day(-2)), QStringLiteral("Tea:%1:50.25").arg(day(0))}));
    // The two lists were compared above in short form, since the invoices carry whole payloads.
    // What is left has fixed values and is compared in full.
    QJsonObject rest = r;
    rest.remove(QStringLiteral("invoices"));
    rest.remove(QStringLiteral("expenses"));
    QV_COMPARE_JSON(rest, R"({
        "summary": {"salesTotal": 1700, "gstCollected": 4.5, "expenseTotal": 1050.25, "netAmount": 649.75, "invoiceCount": 4, "expenseCount": 2},
        "invoicePage": {"offset": 0, "limit": 1000, "total": 4, "hasMore": false},
        "range": {"startDate": "{T-6}", "endDate": "{T}"},
        "company": {"name": "Sharma General Store", "email": "accounts@sharma.example", "phone": "+91 9876543210"}})");

    // Pages of it: the same invoices in the same order, the totals over the whole period on each.
    const QString paged = QStringLiteral("/api/reports/financial?startDate=%1&endDate=%2&limit=%3&offset=%4").arg(day(-6), day(0));
    // One request for a page, and the positions in the unpaged list that it must return.
    struct Page {
        int limit, offset;
        QList<int> invoices; // positions in the whole list
        bool hasMore;
    };
    // With four invoices these are a first page with more to come, the exact remainder, a single
    // row from the middle, an offset equal to the total and one past it. The last two must give an
    // empty list and not a refusal.
    const Page pages[] = {{3, 0, {0, 1, 2}, true}, {3, 3, {3}, false}, {1, 2, {2}, true}, {2, 4, {}, false}, {5, 9, {}, false}};
    const QJsonArray all = r.value(QStringLiteral("invoices")).toArray();
    for (const Page& p : pages) {
        // arg() fills the lowest-numbered marker left. The two days took %1 and %2, so the limit
        // goes to %3 and the offset to %4.
        const QJsonObject page = answer(paged.arg(p.limit).arg(p.offset));
        QJsonArray want;
        for (int i : p.invoices)
            want.append(all.at(i));
        QCOMPARE(canonical(page.value(QStringLiteral("invoices"))), canonical(want));
        // The totals stay those of the whole period even on an empty page, so they must not be
        // summed from the rows returned.
        QCOMPARE(canonical(page.value(QStringLiteral("summary"))), canonical(r.value(QStringLiteral("summary"))));
        const QJsonObject info = page.value(QStringLiteral("invoicePage")).toObject();
        QCOMPARE(info.value(QStringLiteral("hasMore")).toBool(), p.hasMore);
        QCOMPARE(info.value(QStringLiteral("total")).toInt(), 4);
        QCOMPARE(info.value(QStringLiteral("offset")).toInt(), p.offset);
    }
}

// An opening balance on the debit side counts as positive and one on the credit side as negative;
// sales are debits and payments credits. Ravi starts at 500 + 30 = 530, goes to 1125 with INV-1
// and back to 530. Meena goes from −100 to 700 and then to 940.
void FiguresTest::partyLedgers()
{
    const auto ledger = [this](qint64 customer) {
        QJsonObject r = answer(QStringLiteral("/api/reports/ledger?customerId=%1&startDate=%2&endDate=%3").arg(customer).arg(day(-6), day(0)));
        QJsonArray entries;
        std::set<QString> ids;
        for (const QJsonValue& v : r.value(QStringLiteral("entries")).toArray()) {
            QJsonObject e = v.toObject();
            // take() removes the id from the entry, because it cannot be written into the expected
            // text. INV-1 gives two entries, a sale and its payment, so an id has to tell apart
            // more than the document.
            ids.insert(e.take(QStringLiteral("id")).toString());
            entries.append(e);
        }
        if (ids.size() != size_t(entries.size()) || ids.count(QString()))
            qWarning("ledger entry ids are not distinct");
        r.insert(QStringLiteral("entries"), entries);
        return r;
    };
    // Ravi: opening 500 debit plus BINV-1 (T-40, unpaid "ravi kumar ") before the period; the
    // quotation and the cancelled invoice are no sales.
    QV_COMPARE_JSON(ledger(m_ravi), R"({
        "customer": {"fullName": "Ravi Kumar"}, "range": {"startDate": "{T-6}", "endDate": "{T}"},
        "summary": {"openingBalance": 530, "debitTotal": 595, "creditTotal": 595, "closingBalance": 530},
        "entries": [
            {"date": "{T}", "type": "Sale", "description": "Invoice INV-1", "reference": "INV-1", "debit": 595, "credit": 0, "balance": 1125},
            {"date": "{T}", "type": "Payment", "description": "Payment received", "reference": "INV-1", "debit": 0, "credit": 595, "balance": 530}]})");
    // Meena: opening 100 credit.
    QV_COMPARE_JSON(ledger(m_meena), R"({
        "customer": {"fullName": "Meena Stores"}, "range": {"startDate": "{T-6}", "endDate": "{T}"},
        "summary": {"openingBalance": -100, "debitTotal": 1040, "creditTotal": 0, "closingBalance": 940},
        "entries": [
            {"date": "{T-3}", "type": "Sale", "description": "Invoice INV-3", "reference": "INV-3", "debit": 800, "credit": 0, "balance": 700},
            {"date": "{T}", "type": "Sale", "description": "Kachaa Bill KB-1", "reference": "KB-1", "debit": 240, "credit": 0, "balance": 940}]})");

    // The customer exists, but in the other account. The answer must be 404, the same as for an id
    // that does not exist at all.
    const Reply foreign = m_api->get(QStringLiteral("/api/reports/ledger?customerId=%1&startDate=%2&endDate=%3").arg(m_strangersCustomer).arg(day(-6), day(0)),
                                     m_shop.token);
    QCOMPARE(foreign.status, 404);
}

void FiguresTest::stockMovements()
{
    // 3 openings, 2 purchase lines that match, 10 sale movements (INV-2 and INV-3 twice each).
    const QJsonArray all = answer(QStringLiteral("/api/stock/movements?limit=5000")).value(QStringLiteral("movements")).toArray();
    // Openings are written for Rice, Soap and Notebook only, as Pen starts at 0. The sales make
    // two movements for INV-1, one for RCP-1, two for INV-2, three for INV-3 and one each for
    // BINV-1 and KB-1. The gift wrap and "Bags" match no item and leave none.
    QCOMPARE(all.size(), 15);
    QStringList reasons;
    for (const QJsonValue& v : all)
        reasons << QStringLiteral("%1 %2 %3").arg(v[QStringLiteral("reason")].toString(), v[QStringLiteral("reference")].toString()).arg(v[QStringLiteral("change")].toDouble());
    // The list runs from the newest movement to the oldest, and KB-1 was the last document saved.
    QCOMPARE(reasons.first(), QStringLiteral("sale KB-1 -1"));
    QVERIFY2(reasons.contains(QStringLiteral("sale_return INV-2 1")) && reasons.contains(QStringLiteral("sale INV-3 -2")), qPrintable(reasons.join(QLatin1Char('|'))));
    QCOMPARE(reasons.filter(QStringLiteral("purchase")).size(), 2);
    // An opening has no reference, hence the two spaces. Rice was the first item created, so its
    // opening comes last.
    QCOMPARE(reasons.last(), QStringLiteral("opening  50"));

    const QJsonArray three = answer(QStringLiteral("/api/stock/movements?limit=3")).value(QStringLiteral("movements")).toArray();
    QCOMPARE(three.size(), 3);
    // The id and the creation time differ from run to run. They are checked for order and form,
    // and taken out, before the rest is compared with a fixed text.
    QJsonObject newest = three.first().toObject();
    QVERIFY(newest.take(QStringLiteral("id")).toInteger() > three.at(1)[QStringLiteral("id")].toInteger());
    QVERIFY(QDateTime::fromString(newest.take(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs).isValid());
    QV_COMPARE_JSON(newest, R"({"productName": "Rice 5kg", "barcode": "8901", "reason": "sale", "reference": "KB-1", "change": -1})");
    // Without a limit the request must still return all 15.
    QCOMPARE(answer(QStringLiteral("/api/stock/movements")).value(QStringLiteral("movements")).toArray().size(), 15);

    // Pages past the first, and filters over all movements, each with the count of what matches.
    const auto ids = [](const QJsonArray& movements) {
        QList<qint64> out;
        for (const QJsonValue& v : movements)
            out << v[QStringLiteral("id")].toInteger();
        return out;
    };
    const QJsonObject second = answer(QStringLiteral("/api/stock/movements?limit=5&offset=5"));
    // The second page of five must be rows 6 to 10 of the full list, so paging may neither repeat
    // nor lose a movement at the border.
    QCOMPARE(ids(second.value(QStringLiteral("movements")).toArray()), ids(all).mid(5, 5));
    QCOMPARE(second.value(QStringLiteral("total")).toInt(), 15);
    // A query beside the same rule written in C++. The rule is applied to the full list, so the
    // expected rows come from the data and need no counting by hand.
    struct Filter {
        const char* query;
        std::function<bool(const QJsonObject&)> keeps;
    };
    // The terms cover a reference in another case, a barcode given in part, a reason and a product
    // name together, and a percent sign, which travels as %25.
    const Filter filters[] = {
        {"reason=purchase", [](const QJsonObject& m) { return m[QStringLiteral("reason")] == QLatin1String("purchase"); }},
        {"q=inv-3", [](const QJsonObject& m) { return m[QStringLiteral("reference")].toString() == QLatin1String("INV-3"); }},
        {"q=890", [](const QJsonObject& m) { return m[QStringLiteral("barcode")].toString().contains(QLatin1String("890")); }},
        {"reason=sale&q=pen", [](const QJsonObject& m) { return m[QStringLiteral("reason")] == QLatin1String("sale") && m[QStringLiteral("productName")] == QLatin1String("Pen"); }},
        {"q=50%25", [](const QJsonObject&) { return false; }}, // % is a plain character
    };
    for (const Filter& f : filters) {
        QJsonArray kept;
        for (const QJsonValue& v : all)
            if (f.keeps(v.toObject()))
                kept.append(v);
        // The limit of 300 is well above the 15 movements, so the page holds everything that
        // matches and its total must equal the number of rows kept.
        const QJsonObject page = answer(QStringLiteral("/api/stock/movements?limit=300&") + QLatin1String(f.query));
        QVERIFY2(ids(page.value(QStringLiteral("movements")).toArray()) == ids(kept), f.query);
        QVERIFY2(page.value(QStringLiteral("total")).toInt() == kept.size(), f.query);
    }
    // Every reason the account has, the most recently used first.
    QStringList reasonsSeen;
    // The list is newest first, so the order in which reasons first appear is the order of their
    // latest use.
    for (const QJsonValue& v : all)
        if (!reasonsSeen.contains(v[QStringLiteral("reason")].toString()))
            reasonsSeen << v[QStringLiteral("reason")].toString();
    // Read from the answer for the second page, so the reasons must cover all movements and not
    // just the five on that page.
    QCOMPARE(second.value(QStringLiteral("reasons")).toVariant().toStringList(), reasonsSeen);
}

// Pairs a path with the status it must get. A few accepted requests stand among the refused ones
// to mark where a limit lies.
void FiguresTest::refusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    const QString t = businessToday().toString(Qt::ISODate);
    const QString fin = QStringLiteral("/api/reports/financial?startDate=%1&endDate=%2");
    QTest::newRow("days 0") << "/api/inventory/reports?days=0" << 422;
    QTest::newRow("days 366") << "/api/inventory/reports?days=366" << 422;
    QTest::newRow("days in words") << "/api/analytics/barcode?days=week" << 422;
    QTest::newRow("days negative") << "/api/analytics/barcode?days=-7" << 422;
    // The longest period accepted; 366 above is the first one refused.
    QTest::newRow("days 365") << "/api/analytics/barcode?days=365" << 200;
    QTest::newRow("limit 0") << "/api/stock/movements?limit=0" << 422;
    QTest::newRow("offset negative") << "/api/stock/movements?offset=-1" << 422;
    QTest::newRow("offset in words") << "/api/stock/movements?offset=next" << 422;
    // The end is years before the start. The "one day" row below shows that a start equal to the
    // end is accepted.
    QTest::newRow("start after end") << fin.arg(t, QStringLiteral("2020-01-01")) << 422;
    QTest::newRow("no such day") << fin.arg(QStringLiteral("2025-02-30"), t) << 422;
    QTest::newRow("not a date") << fin.arg(QStringLiteral("05/01/2025"), t) << 422;
    QTest::newRow("no end") << QStringLiteral("/api/reports/financial?startDate=") + t << 422;
    QTest::newRow("one day") << fin.arg(t, t) << 200;
    QTest::newRow("page of 0") << fin.arg(t, t) + QStringLiteral("&limit=0") << 422;
    // 1000 is also the limit that the report shows when none is given, so this is the first value
    // above it.
    QTest::newRow("page over 1000") << fin.arg(t, t) + QStringLiteral("&limit=1001") << 422;
    QTest::newRow("page offset negative") << fin.arg(t, t) + QStringLiteral("&offset=-1") << 422;
    QTest::newRow("page offset in words") << fin.arg(t, t) + QStringLiteral("&offset=next") << 422;
    // arg() replaces every %1 in the text, so start and end are both today and the missing
    // customer is all that is wrong.
    QTest::newRow("ledger without customer") << QStringLiteral("/api/reports/ledger?startDate=%1&endDate=%1").arg(t) << 422;
    // A customer id that is no number is answered as a customer that does not exist, while leaving
    // the id out altogether is refused with 422.
    QTest::newRow("ledger of no customer") << QStringLiteral("/api/reports/ledger?customerId=x&startDate=%1&endDate=%1").arg(t) << 404;
    QTest::newRow("ledger start after end") << QStringLiteral("/api/reports/ledger?customerId=1&startDate=%1&endDate=2020-01-01").arg(t) << 422;
}

void FiguresTest::refusals()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    const Reply r = m_api->get(path, m_shop.token);
    QVERIFY2(r.status == status, qPrintable(r.describe()));
    // Each refusal has to say something, but the wording is left open here.
    if (status != 200)
        QVERIFY(!r.object().value(QStringLiteral("message")).toString().isEmpty());
    // Without a token the same path gives 401 even when its parameters are wrong, so the account
    // has to be checked before the request is read.
    QCOMPARE(m_api->get(path).status, 401);
}

void FiguresTest::anotherAccountSeesNothing()
{
    // This account has one customer and nothing else. The answer must keep its full shape, with
    // zeros and empty lists and not missing keys.
    const QJsonObject d = m_api->get(QStringLiteral("/api/inventory/dashboard"), m_stranger.token).object();
    QV_COMPARE_JSON(d, R"({"totalProducts": 0, "stockValue": 0, "lowStockItems": 0, "outOfStock": 0, "todaySales": 0, "todayProfit": 0, "todayGst": 0,
                           "todayPurchases": 0, "topSelling": [], "deadStock": [], "deadStockDays": 30})");
    QCOMPARE(m_api->get(QStringLiteral("/api/stock/movements"), m_stranger.token).object().value(QStringLiteral("movements")).toArray().size(), 0);
}

// Documents stored before the service kept their figures get them on the first read.
void FiguresTest::documentsSavedBeforeFiguresWereKept()
{
    // One figure page for each kind of stored data: lines by item, bills by day, and documents by
    // client name.
    const QStringList paths{QStringLiteral("/api/inventory/reports?days=7"), QStringLiteral("/api/analytics/barcode?days=90"),
                            QStringLiteral("/api/reports/ledger?customerId=%1&startDate=%2&endDate=%3").arg(m_ravi).arg(day(-6), day(0))};
    // A name that must reach the database as written however the rows are sent.
    saveDocument({QStringLiteral("invoice"), QStringLiteral("Q-1"), QStringLiteral("Ravi \"R\" \\ {Traders}, NULL"), day(-1), QStringLiteral("Paid"),
                  {line(QStringLiteral("Loose, \"tea\""), 1.25, 8)}});
    // Read while the figures are those written at each save. They are the standard for the answers
    // after the wipe.
    QList<QByteArray> before;
    for (const QString& p : paths)
        before << canonical(answer(p));
    auto database = m_svc.openDatabase();
    QVERIFY(database);
    qv::server::db::Sql sql(*database);
    // Takes down the figures of the documents and their lines as text. There is no account in the
    // queries, just as there is none in the wipe below; at this point m_shop is the only account
    // with documents.
    const auto stored = [&] {
        QStringList out;
        for (const auto& row : sql.all(QStringLiteral("SELECT id, is_sale, sale_sign, is_paid, issue_date, client_key, taxable_paise, tax_paise FROM invoices ORDER BY id")))
            out << QStringList{row.value("id").toString(), row.value("is_sale").toString(), row.value("sale_sign").toString(), row.value("is_paid").toString(),
                               row.value("issue_date").toString(), row.value("client_key").toString(), row.value("taxable_paise").toString(),
                               row.value("tax_paise").toString()}
                       .join(QLatin1Char('|'));
        for (const auto& row : sql.all(QStringLiteral("SELECT invoice_id, issue_date, created_at, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity "
                                                      "FROM sale_items ORDER BY invoice_id, item_id")))
            out << QStringList{row.value("invoice_id").toString(), row.value("issue_date").toString(), row.value("created_at").toString(),
                               row.value("item_id").isNull() ? QStringLiteral("none") : row.value("item_id").toString(), row.value("quantity").toString(),
                               row.value("revenue_paise").toString(), row.value("cost_paise").toString(), row.value("uncosted_quantity").toString()}
                       .join(QLatin1Char('|'));
        return out;
    };
    const QStringList figures = stored();
    // The client key is the name in lower case. Quotes, backslash, braces, comma and the word NULL
    // must all have arrived as plain text.
    QVERIFY(figures.join(QLatin1Char('\n')).contains(QStringLiteral("ravi \"r\" \\ {traders}, null")));
    sql.exec(QStringLiteral("DELETE FROM sale_items"));
    // Clearing figures_saved marks the documents as not yet worked out. The values are blanked
    // too, so that old ones left in place could not pass for a fresh result.
    sql.exec(QStringLiteral("UPDATE invoices SET figures_saved = FALSE, is_sale = FALSE, is_paid = FALSE, issue_date = '', client_key = '', taxable_paise = 0, tax_paise = 0"));
    for (qsizetype i = 0; i < paths.size(); ++i)
        QCOMPARE(canonical(answer(paths[i])), before[i]);
    // Compared only after the reads, since it is a read that fills the figures in. The stored
    // values must match as well as the answers, row for row.
    QCOMPARE(stored(), figures);
}

// The period sums kept at each save equal the sums built afresh from the documents, and so do the
// figures read from them: after new sales over runs of days, edits of lines and days, a cancellation,
// a sale turned quotation and back, and an undated sale given a day.
void FiguresTest::sumsFollowSaves()
{
    // An account of its own keeps these saves away from the shop's figures.
    const Account shop = registerAccount(*m_api, QStringLiteral("figures-sums"));
    QVERIFY2(shop.ok(), qPrintable(shop.error));
    saveMenus(m_svc, shop, qv::menus::allKeys());
    for (const char* name : {"Tea", "Sugar"}) {
        const Reply r = m_api->post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), QLatin1String(name)}, {QStringLiteral("openingQuantity"), 100},
                                                                  {QStringLiteral("purchasePrice"), 4}, {QStringLiteral("sellingPrice"), 6}},
                                    shop.token);
        QCOMPARE(r.status, 201);
    }
    // The periods differ in length and in where they end, so they are put together from different
    // runs of days. The last one begins at T-70 and ends at T-9, days on which S-2 and S-3 are
    // first dated, so both ends are tested as included.
    const QStringList paths{QStringLiteral("/api/inventory/dashboard"), QStringLiteral("/api/inventory/reports?days=90"), QStringLiteral("/api/inventory/reports?days=7"),
                            QStringLiteral("/api/analytics/barcode?days=90"), QStringLiteral("/api/analytics/barcode?days=30"),
                            QStringLiteral("/api/reports/financial?startDate=%1&endDate=%2").arg(day(-89), day(0)),
                            QStringLiteral("/api/reports/financial?startDate=%1&endDate=%2").arg(day(-70), day(-9))};
    // The status goes in front of each body, so a request that fails shows up as a difference.
    const auto answers = [&] {
        QList<QByteArray> out;
        for (const QString& p : paths) {
            const Reply r = m_api->get(p, shop.token);
            out << QByteArray::number(r.status) + ' ' + canonical(r.object());
        }
        return out;
    };
    // From here on each save has built sums to keep up to date. Without this request they would be
    // built only once the documents were finished, and the test would compare one build with
    // another.
    answers(); // the (empty) sums are built
    const QString inv = QStringLiteral("invoice");
    const auto save = [&](const Doc& d) { saveDocument(d, shop.token); };
    // Tea has a cost and 5% tax. Sugar below has neither and is written without its capital, so it
    // has to be matched by name and goes into the uncosted quantity.
    const auto tea = [](double q, double rate) { return line(QStringLiteral("Tea"), q, rate, 4, {}, 5); };
    const auto sugar = [](double q, double rate) { return line(QStringLiteral("sugar"), q, rate); };
    // Five sales spread from today back to T-70, one of them undated. "Loose" in S-2 is no item of
    // the account.
    save({inv, QStringLiteral("S-1"), QStringLiteral("Asha"), day(0), QStringLiteral("Paid"), {tea(2, 6), sugar(1.5, 6)}});
    save({inv, QStringLiteral("S-2"), QStringLiteral("Asha"), day(-70), QStringLiteral("Draft"), {tea(1, 6), line(QStringLiteral("Loose"), 3, 2)}});
    // Two lines of the same item with 0.1 and 0.2, whose sum is not exact in a double. It is the
    // reason for the rounding in storedSums().
    save({QStringLiteral("receipt"), QStringLiteral("S-3"), QString(), day(-9), QStringLiteral("Draft"), {sugar(0.1, 7), sugar(0.2, 7)}});
    save({QStringLiteral("kacha"), QStringLiteral("S-4"), QStringLiteral("Bala"), QString(), QStringLiteral("Draft"), {tea(5, 5)}});
    save({inv, QStringLiteral("S-5"), QStringLiteral("Bala"), day(-30), QStringLiteral("Sent"), {tea(1, 6)}});
    // Edits: lines and day, a day moved across runs, cancelled, a quotation and back, an undated one dated.
    save({inv, QStringLiteral("S-1"), QStringLiteral("Asha"), day(-1), QStringLiteral("Paid"), {tea(3, 6.5)}});
    // Moves from T-70 to T-8 with the same lines: the old day's runs must lose exactly what the
    // new day's runs gain.
    save({inv, QStringLiteral("S-2"), QStringLiteral("Asha"), day(-8), QStringLiteral("Draft"), {tea(1, 6), line(QStringLiteral("Loose"), 3, 2)}});
    save({inv, QStringLiteral("S-5"), QStringLiteral("Bala"), day(-30), QStringLiteral("Cancelled"), {tea(1, 6)}});
    // Leaves the sales as a quotation and returns in the next line with one more item, so the old
    // amounts have to be taken out once and the new ones put in once.
    save({QStringLiteral("quotation"), QStringLiteral("S-3"), QString(), day(-9), QStringLiteral("Draft"), {sugar(0.1, 7), sugar(0.2, 7)}});
    save({QStringLiteral("receipt"), QStringLiteral("S-3"), QString(), day(-9), QStringLiteral("Draft"), {sugar(0.1, 7), sugar(0.2, 7), tea(1, 6)}});
    // Counted today until now, by its creation. With a day of its own it has to leave today's runs
    // and enter those of T-64.
    save({QStringLiteral("kacha"), QStringLiteral("S-4"), QStringLiteral("Bala"), day(-64), QStringLiteral("Draft"), {tea(5, 5)}});
    // Stands before the notes below, which name it as the document they correct.
    save({inv, QStringLiteral("S-6"), QStringLiteral("Chandra"), day(-64), QStringLiteral("Draft"), {sugar(2, 6)}});
    // Notes against S-6 count with their sign: a return, a discount, and a return cancelled.
    const auto note = [&](const QString& kind, const QString& number, const QString& reason, const QJsonArray& lines, const QString& status) {
        // payload() knows nothing of the original number and the reason. value() returns a copy of
        // the "invoice" object, so it is changed and then inserted again; changing the copy alone
        // would have no effect on the body.
        QJsonObject body = payload({kind, number, QStringLiteral("Chandra"), day(-2), status, lines});
        QJsonObject head = body.value(QStringLiteral("invoice")).toObject();
        head.insert(QStringLiteral("originalNumber"), QStringLiteral("S-6"));
        head.insert(QStringLiteral("reason"), reason);
        body.insert(QStringLiteral("invoice"), head);
        const Reply r = m_api->put(QStringLiteral("/api/invoices/") + number, {{QStringLiteral("payload"), body}}, shop.token);
        // Inside a lambda a failed QVERIFY2 leaves only the lambda. The failure is recorded, but
        // the test goes on with the next save.
        QVERIFY2(r.status == 200, qPrintable(r.describe()));
    };
    note(QStringLiteral("credit-note"), QStringLiteral("CN-1"), QStringLiteral("Sales return"), {sugar(1, 6)}, QStringLiteral("Draft"));
    note(QStringLiteral("credit-note"), QStringLiteral("CN-2"), QStringLiteral("Post-sale discount"), {line(QStringLiteral("Discount"), 1, 2)}, QStringLiteral("Draft"));
    note(QStringLiteral("debit-note"), QStringLiteral("DN-1"), QStringLiteral("Correction in invoice"), {line(QStringLiteral("Freight"), 1, 3)}, QStringLiteral("Draft"));
    // The same return as above, now cancelled, so what it took off the sums must be given back.
    // CN-3 then takes off half a unit that stays.
    note(QStringLiteral("credit-note"), QStringLiteral("CN-1"), QStringLiteral("Sales return"), {sugar(1, 6)}, QStringLiteral("Cancelled"));
    note(QStringLiteral("credit-note"), QStringLiteral("CN-3"), QStringLiteral("Sales return"), {sugar(0.5, 6)}, QStringLiteral("Draft"));

    auto database = m_svc.openDatabase();
    QVERIFY(database);
    qv::server::db::Sql sql(*database);
    // Leaves out runs without bills; these are checked by themselves at the end. There the paise
    // must be exactly 0, while a quantity may be off by less than 1e-9, as it is a double that was
    // added to and taken from.
    const auto sums = [&] { return storedSums(sql, shop.id); };
    const QStringList kept = sums();
    const QList<QByteArray> keptAnswers = answers();
    // Guards the comparison below, which would also succeed with two empty lists.
    QVERIFY(kept.size() > 10);
    QVERIFY(!keptAnswers.first().contains("\"totalProducts\":0"));
    // Removes the mark that the account's sums are built, so the next figures request builds them
    // again from the documents.
    sql.change(QStringLiteral("DELETE FROM sale_sums_built WHERE account_id = ?"), {shop.id});
    // Has to come before sums() is called again: these requests do the building, and sums() only
    // reads the tables.
    const QList<QByteArray> builtAnswers = answers();
    QCOMPARE(sums(), kept);
    for (qsizetype i = 0; i < paths.size(); ++i)
        QCOMPARE(builtAnswers[i], keptAnswers[i]);
    // Runs left at zero hold nothing.
    for (const auto& row : sql.all(QStringLiteral("SELECT revenue_paise, cost_paise, quantity FROM sale_item_sums WHERE account_id = ? AND bills = 0"), {shop.id}))
        QVERIFY(row.value("revenue_paise").toLongLong() == 0 && row.value("cost_paise").toLongLong() == 0 && std::abs(row.value("quantity").toDouble()) < 1e-9);
}

// An account's first figures request fills in the documents stored before their figures were kept
// and builds the sums while saves of the account commit, new documents and edits of those being
// filled: every save succeeds and the sums come out as a fill and build afresh from the documents
// gives them.
void FiguresTest::sumsBuiltWhileSaving()
{
    // Each round uses a new account, because the first build that the test is about happens once
    // for each.
    constexpr int kRounds = 3;
    constexpr int kStored = 1500;
    constexpr int kWriters = 4;
    auto database = m_svc.openDatabase();
    QVERIFY(database);
    qv::server::db::Sql sql(*database);
    const QString path = QStringLiteral("/api/inventory/reports?days=90");
    for (int round = 0; round < kRounds; ++round) {
        const Account shop = registerAccount(*m_api, QStringLiteral("figures-race-%1").arg(round));
        QVERIFY2(shop.ok(), qPrintable(shop.error));
        saveMenus(m_svc, shop, qv::menus::allKeys());
        const Reply item = m_api->post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), QStringLiteral("Tea")}, {QStringLiteral("openingQuantity"), 100},
                                                                      {QStringLiteral("purchasePrice"), 4}, {QStringLiteral("sellingPrice"), 6}},
                                       shop.token);
        QCOMPARE(item.status, 201);
        const auto tea = [](double q, double rate) { return line(QStringLiteral("Tea"), q, rate, 4); };
        {
            // Writes the documents straight into the table and leaves figures_saved out, so they
            // stand there like documents stored before figures were kept. A save through the
            // service would work the figures out at once.
            qv::server::db::Transaction tx(sql);
            const qint64 now = qv::server::db::nowMs();
            for (int i = 0; i < kStored; ++i) {
                // Every tenth document is undated and counts by its creation; the others are
                // spread over T-1 to T-89. The total below is in paise: for i = 3 it is 4 × 600
                // for the tea and 200 for the rest, 2600.
                const Doc d{QStringLiteral("invoice"), QStringLiteral("P-%1").arg(i), QStringLiteral("Asha"), i % 10 ? day(-(i % 90)) : QString(),
                            QStringLiteral("Draft"), {tea(1 + i % 4, 6), line(QStringLiteral("Loose"), 1, 2)}};
                sql.change(QStringLiteral("INSERT INTO invoices (account_id, invoice_number, document_type, payload, status, client_name, total_paise, "
                                          "created_at, updated_at) VALUES (?, ?, 'invoice', ?, 'Draft', 'Asha', ?, ?, ?)"),
                           {shop.id, d.number, QString::fromUtf8(QJsonDocument(payload(d)).toJson(QJsonDocument::Compact)), qint64((1 + i % 4) * 600 + 200),
                            now - qint64(i) * 60'000, now - qint64(i) * 60'000});
            }
            // The service reads through its own connections, so the rows have to be committed
            // before the first request.
            tx.commit();
        }
        // Guards problems, which the writers share. The flags and the counter beside it are atomic
        // and need no lock.
        std::mutex mutex;
        QStringList problems;
        // Set once the figures have been answered; it tells the writers to finish.
        std::atomic<bool> read{false};
        std::atomic<int> saved{0};
        // Lets the wait below end when a writer has given up; otherwise it could wait for saves
        // that never come.
        std::atomic<bool> failed{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            // The writer's number is captured by value, since the loop goes on changing w while
            // the threads run. Everything else is shared by reference and outlives the threads,
            // which are joined before the round ends.
            writers.emplace_back([&, w] {
                ApiClient mine(m_svc.baseUrl());
                // Until a few saves after the figures were read.
                for (int i = 0, after = 0; after < 5; ++i) {
                    // Odd turns edit a stored document and even turns add a new one. Writer 1 on
                    // turn 1 edits P-(389 + 7) = P-396 and dates it T-2 with 3 units of tea.
                    const bool edit = i % 2;
                    const Doc d{QStringLiteral("invoice"), edit ? QStringLiteral("P-%1").arg((w * 389 + i * 7) % kStored) : QStringLiteral("W%1-%2").arg(w).arg(i),
                                QStringLiteral("Bala"), day(-((w + i) % 80)), QStringLiteral("Draft"), {tea(1 + (i + w) % 3, 7)}};
                    const Reply r = mine.put(QStringLiteral("/api/invoices/") + d.number, {{QStringLiteral("payload"), payload(d)}}, shop.token);
                    if (r.status != 200) {
                        std::lock_guard lock(mutex);
                        problems << r.describe();
                        failed = true;
                        return;
                    }
                    ++saved;
                    // Saves are counted towards the five only after the figures were read, so each
                    // writer goes on past the build and some saves meet sums that are just
                    // finished.
                    if (read)
                        ++after;
                }
            });
        }
        // Waits for eight saves in all, so that the request below starts while the writers are
        // under way.
        while (saved < 2 * kWriters && !failed)
            std::this_thread::yield();
        const Reply first = m_api->get(path, shop.token);
        // Must be set before the threads are joined, whatever the answer was: the writers stop
        // only after seeing it, and join() would wait for ever.
        read = true;
        for (auto& t : writers)
            t.join();
        // Checked only after the joins. A failed check returns from the function, and destroying a
        // thread that is not joined ends the program.
        QCOMPARE(first.status, 200);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Read when all writers have finished, so this is the state that the saves and the first
        // build left together.
        const QStringList kept = storedSums(sql, shop.id);
        QVERIFY(kept.size() > 10);
        // Everything filled in and built again from the documents alone.
        sql.change(QStringLiteral("DELETE FROM sale_items WHERE account_id = ?"), {shop.id});
        sql.change(QStringLiteral("UPDATE invoices SET figures_saved = FALSE WHERE account_id = ?"), {shop.id});
        // With the lines, the marks on the documents and the mark on the sums gone, the next
        // request has only the documents to work from.
        sql.change(QStringLiteral("DELETE FROM sale_sums_built WHERE account_id = ?"), {shop.id});
        QCOMPARE(m_api->get(path, shop.token).status, 200);
        // A save that was missed, or counted both by the build and by itself, would show as a row
        // that differs.
        QCOMPARE(storedSums(sql, shop.id), kept);
    }
}

QTEST_GUILESS_MAIN(FiguresTest)
#include "tst_figures.moc"
