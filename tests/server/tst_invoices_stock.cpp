// Saved sales move stock: lines matched to items by barcode, else by name; every save applies only
// the difference from what the document applied before (edit, cancel, re-save, reopen). Services
// hold no stock.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"
#include "rules/MenuKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Percent-encodes the number so that it stays one path segment. A number such as INV-2026-001
// passes unchanged, while a slash inside one would become %2F.
QString path(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }

// Builds an invoice line with a fixed rate of 100. It carries no product id, so the service has
// just the barcode and the name to find the item by.
QJsonObject line(const QString& name, const QString& barcode, double quantity)
{
    return QJsonObject{{QStringLiteral("productName"), name}, {QStringLiteral("barcode"), barcode}, {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), 100}};
}

// Builds the payload of a save. The number stands both here and in the request path, and the
// callers pass the same one to both. Kind and status are parameters because they decide whether
// the lines move stock.
QJsonObject document(const QString& number, const QString& kind, const QString& status, const QJsonArray& lines)
{
    return QJsonObject{{QStringLiteral("documentType"), kind},
                       {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("status"), status}}},
                       {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}}},
                       {QStringLiteral("items"), lines}};
}

// Returns the new item's id, or 0 when the reply holds no item, since each missing JSON level
// reads as empty. The caller must check the id if a failed create should stop the test.
qint64 createItem(ApiClient& api, const QString& token, const QString& name, const QString& barcode, double quantity)
{
    const Reply r = api.post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), name}, {QStringLiteral("barcode"), barcode},
                                                            {QStringLiteral("openingQuantity"), quantity}}, token);
    return r.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
}

// Reads the current stock through the API. The field is called openingQuantity, but sales and
// returns change it too. A reply without an item reads as 0.
double stock(ApiClient& api, const QString& token, qint64 id)
{
    return api.get(QStringLiteral("/api/items/%1").arg(id), token).object().value(QStringLiteral("item")).toObject().value(QStringLiteral("openingQuantity")).toDouble();
}

// The document's movements as "reason change" in order, e.g. "sale -2".
QStringList movements(TestService& svc, const QString& reference)
{
    // A connection of the test's own, opened beside the running service, so it sees what the
    // service has committed. It is declared before sql and therefore outlives it.
    const auto db = svc.openDatabase();
    qv::server::db::Sql sql(*db);
    QStringList out;
    // Row id order is the order of writing, which the expected lists rely on. The query filters by
    // document number and not by account, so documents of the same number in two accounts are read
    // together.
    for (const auto& row : sql.all(QStringLiteral("SELECT reason, quantity_change FROM stock_movements WHERE reference = ? ORDER BY id"), {reference}))
        out << QStringLiteral("%1 %2").arg(row.value(QStringLiteral("reason")).toString()).arg(row.value(QStringLiteral("quantity_change")).toDouble());
    return out;
}

} // namespace

// Every test starts its own service, so items, stock and invoice numbers such as INV-1 do not
// carry over from one test to the next.
class InvoiceStockTest : public QObject {
    Q_OBJECT

private slots:
    void savesMoveTheDifference();
    void documentsThatMoveNothing();
    void servicesHoldNoStock();
};

void InvoiceStockTest::savesMoveTheDifference()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    const qint64 kurta = createItem(api, me.token, QStringLiteral("Kurta"), QStringLiteral("8901"), 10);
    // The saree has no barcode, so its line can find it by name alone, whereas the kurta can be
    // found either way.
    const qint64 saree = createItem(api, me.token, QStringLiteral("Silk Saree"), QString(), 5);
    QVERIFY(kurta > 0 && saree > 0);
    const QString number = QStringLiteral("INV-2026-001");
    // By barcode whatever the name; by trimmed name in any case; an unknown product moves nothing.
    const QJsonArray sold{line(QStringLiteral("Kurta, blue"), QStringLiteral(" 8901 "), 2), line(QStringLiteral(" silk SAREE "), QString(), 1),
                          line(QStringLiteral("Gift wrap"), QString(), 4)};

    // One save of the same document and the state expected after it. The steps build on each
    // other: what a save must move depends on what the step before left applied.
    struct Step {
        const char* what;
        QString status;
        QJsonArray lines;
        // Stock left after the step, as absolute quantities and not as changes.
        double kurta, saree;
        // Movements this step alone adds, in the order they are written. Empty means that the save
        // must write no row at all, not even one with a change of 0.
        QStringList newMovements;
    };
    // Starting from 10 and 5, the first sale leaves 8 and 4. Raising the kurta line from 2 to 3.5
    // takes 1.5 more and gives 6.5, and dropping the saree line returns 1. Cancelling returns the
    // whole 3.5, and reopening takes the full 2 and 1 again because nothing was applied any more.
    const std::vector<Step> steps{
        {"new sale", QStringLiteral("Draft"), sold, 8, 4, {QStringLiteral("sale -2"), QStringLiteral("sale -1")}},
        {"re-saved unchanged", QStringLiteral("Sent"), sold, 8, 4, {}},
        {"quantity raised, line removed", QStringLiteral("Sent"), QJsonArray{line(QStringLiteral("Kurta"), QString(), 3.5)}, 6.5, 5,
         {QStringLiteral("sale -1.5"), QStringLiteral("sale_return 1")}},
        {"cancelled", QStringLiteral("Cancelled"), QJsonArray{line(QStringLiteral("Kurta"), QString(), 3.5)}, 10, 5, {QStringLiteral("sale_return 3.5")}},
        {"cancelled, re-saved", QStringLiteral("Cancelled"), QJsonArray{line(QStringLiteral("Kurta"), QString(), 3.5)}, 10, 5, {}},
        {"reopened as paid", QStringLiteral("Paid"), sold, 8, 4, {QStringLiteral("sale -2"), QStringLiteral("sale -1")}},
    };
    // Grows from step to step, since movements() returns the document's whole history. Comparing
    // the full list also shows that earlier rows are neither changed nor removed.
    QStringList expected;
    for (const Step& step : steps) {
        // The path holds the same number in each step, so the first PUT creates the document and
        // the later ones replace it. Both cases answer 200.
        const Reply r = api.put(path(number), {{QStringLiteral("payload"), document(number, QStringLiteral("invoice"), step.status, step.lines)}}, me.token);
        QVERIFY2(r.status == 200, step.what);
        // Comparing with == is exact here: whole numbers and halves such as 6.5 have an exact
        // binary form.
        QVERIFY2(stock(api, me.token, kurta) == step.kurta, qPrintable(QStringLiteral("%1: kurta %2").arg(QLatin1String(step.what)).arg(stock(api, me.token, kurta))));
        QVERIFY2(stock(api, me.token, saree) == step.saree, qPrintable(QStringLiteral("%1: saree %2").arg(QLatin1String(step.what)).arg(stock(api, me.token, saree))));
        expected << step.newMovements;
        QCOMPARE(movements(svc, number), expected);
    }
}

// Quotations, a refused create-only save and another account's document leave stock alone.
void InvoiceStockTest::documentsThatMoveNothing()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    // The first account owns the kurta. The second gets no items, so a sale of its own has nothing
    // to match.
    const TwoAccounts two = registerTwoAccounts(api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    const qint64 kurta = createItem(api, two.a.token, QStringLiteral("Kurta"), QStringLiteral("8901"), 10);
    // Had one of the saves below moved stock, the kurta would drop from 10 to 8.
    const QJsonArray lines{line(QStringLiteral("Kurta"), QStringLiteral("8901"), 2)};

    QCOMPARE(api.put(path(QStringLiteral("QT-1")), {{QStringLiteral("payload"), document(QStringLiteral("QT-1"), QStringLiteral("quotation"), QStringLiteral("Sent"), lines)}}, two.a.token).status, 200);
    QCOMPARE(stock(api, two.a.token, kurta), 10.0);
    // Saves INV-1 without lines first. The document then exists, which the create-only save below
    // needs in order to be refused, and no stock has been touched yet.
    QCOMPARE(api.put(path(QStringLiteral("INV-1")), {{QStringLiteral("payload"), document(QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("Draft"), QJsonArray{})}}, two.a.token).status, 200);
    const QByteArray again = QJsonDocument(QJsonObject{{QStringLiteral("payload"), document(QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("Draft"), lines)}}).toJson();
    // If-None-Match with * lets a PUT through only when nothing exists at the path, so the answer
    // is 412. The body has a line of 2 kurtas, and the stock check that follows proves the refusal
    // came without moving them.
    QCOMPARE(api.send(QStringLiteral("PUT"), path(QStringLiteral("INV-1")), again, two.a.token, QStringLiteral("application/json"), {{"If-None-Match", "*"}}).status, 412);
    QCOMPARE(stock(api, two.a.token, kurta), 10.0);
    // The other account's sale of the same product name and barcode touches only its own items.
    QCOMPARE(api.put(path(QStringLiteral("INV-1")), {{QStringLiteral("payload"), document(QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("Draft"), lines)}}, two.b.token).status, 200);
    QCOMPARE(stock(api, two.a.token, kurta), 10.0);
    // Covers the INV-1 of both accounts, because the look-up goes by number alone.
    QCOMPARE(movements(svc, QStringLiteral("INV-1")), QStringList());
    QCOMPARE(movements(svc, QStringLiteral("QT-1")), QStringList());
}

// A service keeps quantity 0 whatever is typed, sold or bought, is left out of the stock figures,
// and still stands in the per-product sales tables beside the products.
void InvoiceStockTest::servicesHoldNoStock()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    // Takes the whole body, as createItem() has no parameter for the item type.
    const auto create = [&](const QJsonObject& body) {
        const Reply r = api.post(QStringLiteral("/api/items"), body, me.token);
        return r.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
    };
    // The typed quantity of 3 must be dropped without an error: the create succeeds and the stock
    // reads 0.
    const qint64 repair = create({{QStringLiteral("productName"), QStringLiteral("Repair")}, {QStringLiteral("itemType"), QStringLiteral("Service")},
                                  {QStringLiteral("openingQuantity"), 3}, {QStringLiteral("purchasePrice"), 100}});
    const qint64 oil = createItem(api, me.token, QStringLiteral("Oil"), QString(), 5);
    QCOMPARE(stock(api, me.token, repair), 0.0);

    QJsonArray lines{line(QStringLiteral("Repair"), QString(), 1), line(QStringLiteral("Oil"), QString(), 2)};
    QCOMPARE(api.put(path(QStringLiteral("INV-1")), {{QStringLiteral("payload"), document(QStringLiteral("INV-1"), QStringLiteral("invoice"), QStringLiteral("Sent"), lines)}},
                     me.token).status, 200);
    // The purchase names the service by its id, so no name matching is involved. It is accepted
    // with 201 like a purchase of goods, yet its quantity of 4 must not arrive in stock.
    const Reply bought = api.post(QStringLiteral("/api/purchases"),
                                  {{QStringLiteral("supplierName"), QStringLiteral("Tools Co")},
                                   {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productId"), double(repair)}, {QStringLiteral("productName"), QStringLiteral("Repair")},
                                                                                    {QStringLiteral("quantity"), 4}, {QStringLiteral("purchasePrice"), 10}}}}},
                                  me.token);
    QCOMPARE(bought.status, 201);
    // Typing a quantity into an existing service is accepted with 200 and has no effect either.
    QCOMPARE(api.put(QStringLiteral("/api/items/%1").arg(repair), {{QStringLiteral("openingQuantity"), 7}}, me.token).status, 200);
    QCOMPARE(stock(api, me.token, repair), 0.0);
    QCOMPARE(stock(api, me.token, oil), 3.0);
    // The invoice had two lines but wrote one movement, for the oil: 5 - 2 leaves 3.
    QCOMPARE(movements(svc, QStringLiteral("INV-1")), QStringList{QStringLiteral("sale -2")});

    // A product that becomes a service gives its stock back to the book with one adjustment.
    QCOMPARE(api.put(QStringLiteral("/api/items/%1").arg(oil), {{QStringLiteral("itemType"), QStringLiteral("service")}, {QStringLiteral("stockNote"), QStringLiteral("Edit")}},
                     me.token).status, 200);
    QCOMPARE(stock(api, me.token, oil), 0.0);
    // The book lists the newest movement first, so first() is the adjustment from the change of
    // type. It takes out the 3 that were left, and the stockNote of the request becomes its
    // reference.
    const QJsonArray book = api.get(QStringLiteral("/api/stock/movements"), me.token).object().value(QStringLiteral("movements")).toArray();
    QCOMPARE(book.first()[QStringLiteral("reason")].toString(), QStringLiteral("adjustment"));
    QCOMPARE(book.first()[QStringLiteral("reference")].toString(), QStringLiteral("Edit"));
    QCOMPARE(book.first()[QStringLiteral("change")].toDouble(), -3.0);
    // Looks through the whole book, so the typed 3, the sale of 1, the purchase of 4 and the edit
    // to 7 are all covered.
    for (const QJsonValue& m : book)
        QVERIFY2(m[QStringLiteral("productName")].toString() != QLatin1String("Repair"), "a service moved stock");
    // The oil becomes a product again before the figures are read. Its stock stays 0, which is why
    // it counts as out of stock below.
    QCOMPARE(api.put(QStringLiteral("/api/items/%1").arg(oil), {{QStringLiteral("itemType"), QStringLiteral("Product")}}, me.token).status, 200);

    const QJsonObject dashboard = api.get(QStringLiteral("/api/inventory/dashboard"), me.token).object();
    QCOMPARE(dashboard.value(QStringLiteral("totalProducts")).toInt(), 1);
    QCOMPARE(dashboard.value(QStringLiteral("outOfStock")).toInt(), 1); // the oil, not the service
    const QJsonObject reports = api.get(QStringLiteral("/api/inventory/reports?days=7"), me.token).object();
    QStringList sold;
    for (const QJsonValue& row : reports[QStringLiteral("profit")][QStringLiteral("byProduct")].toArray())
        sold << row[QStringLiteral("name")].toString();
    // Sorted because the order of the report's rows is not what is tested here.
    sold.sort();
    QCOMPARE(sold, (QStringList{QStringLiteral("Oil"), QStringLiteral("Repair")}));
    // The valuation lists the oil alone, while the sales table above has both names.
    QCOMPARE(reports[QStringLiteral("valuation")][QStringLiteral("rows")].toArray().size(), 1);
    saveMenus(svc, me, qv::menus::allKeys()); // analytics is granted by name only
    const QJsonObject analytics = api.get(QStringLiteral("/api/analytics/barcode?days=7"), me.token).object();
    QCOMPARE(analytics[QStringLiteral("mostSold")].toArray().size(), 2);
}

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(InvoiceStockTest)
#include "tst_invoices_stock.moc"
