// Purchases on both databases: refusals that store nothing, the total in paise, stock raised for
// lines matched by item id or by name (one movement per item), nothing for unmatched lines, the
// list newest first, and isolation between accounts.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv::test;

namespace {

// Single purchases are addressed as this path plus "/<id>", which editAndDelete builds for its PUT
// and DELETE calls.
const QString kPath = QStringLiteral("/api/purchases");

// Every field but the name is a QJsonValue, so a test can send a number, text, an empty string or
// null in the same place. QJsonValue() is JSON null and stands for a line whose item was typed and
// not picked from the list.
QJsonObject line(const QJsonValue& productId, const QString& name, const QJsonValue& quantity, const QJsonValue& cost)
{
    return {{QStringLiteral("productId"), productId}, {QStringLiteral("productName"), name},
            {QStringLiteral("quantity"), quantity}, {QStringLiteral("purchasePrice"), cost}};
}

// Builds a valid header around the given lines, with supplierId null so that only the typed name
// identifies the supplier. Tests that need a vendor id or notes insert the key again afterwards,
// which replaces the value set here.
QJsonObject purchase(const QString& supplier, const QJsonArray& lines, const QJsonValue& paid = 0)
{
    return {{QStringLiteral("supplierId"), QJsonValue()}, {QStringLiteral("supplierName"), supplier},
            {QStringLiteral("amountPaid"), paid}, {QStringLiteral("notes"), QString()},
            {QStringLiteral("status"), QStringLiteral("received")}, {QStringLiteral("items"), lines}};
}

// The order of the array is the service's own, and listAndIsolation relies on that. An answer with
// no "purchases" key reads as an empty array.
QJsonArray listOf(ApiClient& api, const Account& who)
{
    return api.get(kPath, who.token).object().value(QStringLiteral("purchases")).toArray();
}

// Returns the new item's id, or 0 when the answer holds no item. The quantity given here is the
// base that later stock() results are counted from.
qint64 createItem(ApiClient& api, const Account& who, const QString& name, double quantity)
{
    const Reply r = api.post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), name}, {QStringLiteral("openingQuantity"), quantity}},
                             who.token);
    return r.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
}

// The item's "openingQuantity" field carries the current stock, not just the figure it was created
// with: an item created with 5 reads 16 here after 11 more are purchased.
double stock(ApiClient& api, const Account& who, qint64 id)
{
    return api.get(QStringLiteral("/api/items/%1").arg(id), who.token).object()[QStringLiteral("item")][QStringLiteral("openingQuantity")].toDouble();
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, feeding each one from its _data
// slot if it has one. All tests share one running service, so each uses accounts whose contents it
// can predict: m_refused must stay empty, and the stock tests take accounts of their own.
class PurchasesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init before each test function and also before each data row, so the requests
    // of one row do not count against the next.
    void init() { m_svc.forgetRateLimits(); }
    void refusals_data();
    void refusals();
    void totals_data();
    void totals();
    void stockReceived();
    void editAndDelete();
    void listAndIsolation();

private:
    // The account's movements as "reason change reference", in order.
    QStringList movements(qint64 accountId);

    // Declared before the client, so it is destroyed after it: members go in reverse order of
    // declaration.
    TestService m_svc;
    // A pointer because the client needs the service's base URL, which is asked for only after the
    // service has started.
    std::unique_ptr<ApiClient> m_api;
    Account m_refused; // never gets a purchase
    // Collects the purchases of totals() and also plays the stranger in editAndDelete, so its list
    // is not empty and no test may count it.
    Account m_totals;
};

// The order matters: the service must run before its URL is read, and the client must exist before
// accounts are registered. A failed check returns at once, and Qt Test then skips the test
// functions.
void PurchasesTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_refused = registerAccount(*m_api, QStringLiteral("purchases-refusals"));
    QVERIFY2(m_refused.ok(), qPrintable(m_refused.error));
    m_totals = registerAccount(*m_api, QStringLiteral("purchases-totals"));
    QVERIFY2(m_totals.ok(), qPrintable(m_totals.error));
}

// Reads the table directly instead of going through the API, so it shows what was really written.
// Only rows with the reason 'purchase' are returned; corrections are stored as 'purchase_return',
// which is why editAndDelete runs a query of its own.
QStringList PurchasesTest::movements(qint64 accountId)
{
    const auto db = m_svc.openDatabase();
    qv::server::db::Sql sql(*db);
    QStringList out;
    // Ordering by id gives the order of insertion, which the expected lists depend on. Quantities
    // are printed as doubles without trailing zeros, so 11.0 becomes "11" and 2.5 stays "2.5".
    for (const auto& row : sql.all(QStringLiteral("SELECT reason, quantity_change, reference FROM stock_movements WHERE account_id = ? "
                                                  "AND reason = 'purchase' ORDER BY id"),
                                   {accountId}))
        out << QStringLiteral("%1 %2 %3").arg(row.value(QStringLiteral("reason")).toString()).arg(row.value(QStringLiteral("quantity_change")).toDouble())
                   .arg(row.value(QStringLiteral("reference")).toString());
    return out;
}

// Each row is a body the service must refuse. An empty message means that only the status and the
// empty list are checked, not the wording.
void PurchasesTest::refusals_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");
    // A line that is valid by itself, so the rows using it can be refused only for what they
    // change elsewhere.
    const QJsonArray one{line(QJsonValue(), QStringLiteral("Rice"), 1, 10)};
    QTest::newRow("no supplier") << purchase(QStringLiteral("   "), one) << "Select or enter a supplier.";
    QTest::newRow("supplier missing") << QJsonObject{{QStringLiteral("items"), one}} << "Select or enter a supplier.";
    QTest::newRow("no lines") << purchase(QStringLiteral("Ram Traders"), {}) << "Add at least one item with quantity.";
    // A line counts only with both a name and a quantity above zero. Here the first has a name but
    // quantity 0, and the second has quantity 1 but a name of blanks, so neither counts.
    QTest::newRow("named line of 0, blank line of 1")
        << purchase(QStringLiteral("Ram Traders"), {line(QJsonValue(), QStringLiteral("Rice"), 0, 10), line(QJsonValue(), QStringLiteral(" "), 1, 10)})
        << "Add at least one item with quantity.";
    // An emptied field is treated as no quantity, so the answer is the one for a purchase without
    // lines and not a complaint about a bad number.
    QTest::newRow("emptied quantity") << purchase(QStringLiteral("Ram Traders"), {line(QJsonValue(), QStringLiteral("Rice"), QString(), 10)})
                                      << "Add at least one item with quantity.";
    // Unlike a zero, a negative quantity is not passed over as an unused line: it is reported with
    // its line number, counted from 1.
    QTest::newRow("negative quantity") << purchase(QStringLiteral("Ram Traders"), {line(QJsonValue(), QStringLiteral("Rice"), -2, 10)})
                                       << "Line 1: quantity must not be negative.";
    // The cost is sent as text to show that text is read as a number first and then held to the
    // same sign rule.
    QTest::newRow("negative cost") << purchase(QStringLiteral("Ram Traders"), {line(QJsonValue(), QStringLiteral("Rice"), 1, QStringLiteral("-0.5"))})
                                   << "Line 1: purchasePrice must not be negative.";
    QTest::newRow("cost in words") << purchase(QStringLiteral("Ram Traders"), {line(QJsonValue(), QStringLiteral("Rice"), 1, QStringLiteral("ten"))})
                                   << "Line 1: purchasePrice must be a number or empty.";
    QTest::newRow("negative paid") << purchase(QStringLiteral("Ram Traders"), one, -1) << "Amount paid must not be negative.";
    // 1e8 × 1e12 is 1e20 rupees, or 1e22 paise, far above the 9.2e18 a signed 64-bit integer can
    // hold. The size has to be checked before the amount becomes whole paise.
    QTest::newRow("huge total") << purchase(QStringLiteral("Ram Traders"), {line(QJsonValue(), QStringLiteral("Rice"), 1e8, 1e12)})
                                << "The purchase total is too large.";
    QTest::newRow("line not an object") << purchase(QStringLiteral("Ram Traders"), {QStringLiteral("Rice")}) << "Line 1 must be an object.";
    QTest::newRow("long supplier") << purchase(QString(201, QLatin1Char('s')), one) << QString();
    QJsonArray many;
    // 501 is one more than the limit of 500. Each line is valid by itself, so only their number
    // can cause the refusal.
    for (int i = 0; i < 501; ++i)
        many.append(line(QJsonValue(), QStringLiteral("Rice"), 1, 1));
    QTest::newRow("too many lines") << purchase(QStringLiteral("Ram Traders"), many) << "A purchase holds at most 500 lines.";
    // The name is valid and only the id is not: this test creates no vendor in the account, so a
    // good typed name must not rescue an unknown id.
    QJsonObject unknownVendor = purchase(QStringLiteral("Ram Traders"), one);
    unknownVendor.insert(QStringLiteral("supplierId"), 999999);
    QTest::newRow("unknown vendor") << unknownVendor << QString();
}

void PurchasesTest::refusals()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    const Reply r = m_api->post(kPath, body, m_refused.token);
    QCOMPARE(r.status, 422);
    if (!message.isEmpty())
        QCOMPARE(r.message(), message);
    // The account is shared by all rows, so a purchase stored by one row would fail this check
    // there and in every row after it.
    QCOMPARE(listOf(*m_api, m_refused).size(), 0);
}

// Expected totals are in rupees, while the rows probe how amounts are rounded to whole paise.
void PurchasesTest::totals_data()
{
    QTest::addColumn<QJsonArray>("lines");
    QTest::addColumn<double>("total");
    QTest::newRow("10 x 25.50") << QJsonArray{line(QJsonValue(), QStringLiteral("Rice"), 10, 25.5)} << 255.0;
    // In doubles 3 × 0.1 is slightly above 0.3; rounded to paise it is 30, which reads back as
    // 0.3. Both numbers are sent as text, which must give the same result as numbers.
    QTest::newRow("3 x 0.1, as text") << QJsonArray{line(QJsonValue(), QStringLiteral("Salt"), QStringLiteral("3"), QStringLiteral("0.1"))} << 0.3;
    // 0.005 rupees is half a paisa and must become 1 paisa, not 0.
    QTest::newRow("half paisa rounds up") << QJsonArray{line(QJsonValue(), QStringLiteral("Salt"), 1, 0.005)} << 0.01;
    // The sum 0.004 + 0.004 = 0.008 is 0.8 paise and rounds to 1 paisa. Rounding each line first
    // would give 0 + 0 and lose it.
    QTest::newRow("rounded once, not per line")
        << QJsonArray{line(QJsonValue(), QStringLiteral("A"), 1, 0.004), line(QJsonValue(), QStringLiteral("B"), 1, 0.004)} << 0.01;
    // Only the oil adds to the total: 2 × 99.99 = 199.98. The unnamed line costs 0 and the dal has
    // no quantity, yet neither blocks the purchase, because one good line is enough.
    QTest::newRow("blank and zero lines count as 0")
        << QJsonArray{line(QJsonValue(), QStringLiteral("Oil"), 2, 99.99), line(QJsonValue(), QString(), 1, 0), line(QJsonValue(), QStringLiteral("Dal"), QString(), 50)}
        << 199.98;
}

void PurchasesTest::totals()
{
    QFETCH(QJsonArray, lines);
    QFETCH(double, total);
    // The amount paid is sent as an empty string, as an emptied form field would be, and must be
    // saved as 0.
    const Reply r = m_api->post(kPath, purchase(QStringLiteral("Ram Traders"), lines, QStringLiteral("")), m_totals.token);
    QCOMPARE(r.status, 201);
    const QJsonObject saved = r.object().value(QStringLiteral("purchase")).toObject();
    QCOMPARE(saved.value(QStringLiteral("total")).toDouble(), total);
    QCOMPARE(saved.value(QStringLiteral("amountPaid")).toDouble(), 0.0); // empty → 0
    QCOMPARE(saved[QStringLiteral("payload")][QStringLiteral("items")].toArray().size(), lines.size()); // every line kept
}

// A picked item by id, an item typed by name (other case, blanks), an unmatched line, and the same
// item twice: one "purchase" movement per item with the supplier and the purchase id.
void PurchasesTest::stockReceived()
{
    // An account of its own, because the movements are compared as a complete list.
    QV_ACCOUNT(me, *m_api, "purchases-stock");
    const qint64 rice = createItem(*m_api, me, QStringLiteral("Basmati Rice"), 5);
    const qint64 oil = createItem(*m_api, me, QStringLiteral("Sunflower Oil"), 0);
    // The first line's name differs from the item's, so only its id can match it. The second has
    // no id and matches by name once blanks and case are ignored.
    const QJsonArray lines{line(double(rice), QStringLiteral("Basmati Rice 25kg"), 10, 25.5), line(QJsonValue(), QStringLiteral("  sunflower OIL "), 2.5, 120),
                           line(QJsonValue(), QStringLiteral("Loose jaggery"), 4, 30), line(double(rice), QStringLiteral("Basmati Rice"), 1, 25.5)};
    const Reply r = m_api->post(kPath, purchase(QStringLiteral(" Ram Traders "), lines, 100), me.token);
    QCOMPARE(r.status, 201);
    const QJsonObject saved = r.object().value(QStringLiteral("purchase")).toObject();
    const qint64 id = saved.value(QStringLiteral("id")).toInteger();
    QCOMPARE(saved.value(QStringLiteral("supplierName")).toString(), QStringLiteral("Ram Traders"));
    // 10 × 25.5 + 2.5 × 120 + 4 × 30 + 1 × 25.5 = 255 + 300 + 120 + 25.5 = 700.5. The jaggery
    // matches no item but is still part of the bill.
    QCOMPARE(saved.value(QStringLiteral("total")).toDouble(), 700.5);
    // The opening 5 plus both rice lines, 10 and 1.
    QCOMPARE(stock(*m_api, me, rice), 16.0);
    QCOMPARE(stock(*m_api, me, oil), 2.5);
    // The reference uses the supplier's name as saved, without the blanks around it in the
    // request.
    const QString ref = QStringLiteral("Purchase #%1 · Ram Traders").arg(id);
    // The two rice lines are merged into one movement of 11, and the jaggery leaves none.
    QCOMPARE(movements(me.id), (QStringList{QStringLiteral("purchase 11 ") + ref, QStringLiteral("purchase 2.5 ") + ref}));
}

// An edit moves only the difference from what the purchase applied (also for a line moved to another
// item or removed); the total and the due follow; a delete takes back what is left; another account
// can do neither.
void PurchasesTest::editAndDelete()
{
    QV_ACCOUNT(me, *m_api, "purchases-edits");
    const Account& stranger = m_totals;
    const qint64 rice = createItem(*m_api, me, QStringLiteral("Rice"), 5);
    const qint64 dal = createItem(*m_api, me, QStringLiteral("Dal"), 0);
    const Reply created = m_api->post(kPath, purchase(QStringLiteral("Ram Traders"), {line(double(rice), QStringLiteral("Rice"), 100, 40)}, 500), me.token);
    QCOMPARE(created.status, 201);
    const qint64 id = created.object()[QStringLiteral("purchase")][QStringLiteral("id")].toInteger();
    const QString one = kPath + QStringLiteral("/%1").arg(id);
    // Opening 5 plus the mistyped 100.
    QCOMPARE(stock(*m_api, me, rice), 105.0);

    // The mistyped 100 was 10, and 2 of dal came too; the supplier's name is corrected.
    const QJsonObject fixed = purchase(QStringLiteral("Ram Traders & Sons"), {line(double(rice), QStringLiteral("Rice"), 10, 40), line(QJsonValue(), QStringLiteral("dal"), 2, 90)}, 500);
    // The stranger's token is valid, but the purchase belongs to another account, so the answer is
    // 404, the same as for an id that does not exist. The movement list at the end also shows that
    // these two calls moved no stock.
    QCOMPARE(m_api->put(one, fixed, stranger.token).status, 404);
    QCOMPARE(m_api->del(one, stranger.token).status, 404);
    const Reply edited = m_api->put(one, fixed, me.token);
    QCOMPARE(edited.status, 200);
    // 10 × 40 + 2 × 90 = 400 + 180 = 580.
    QCOMPARE(edited.object()[QStringLiteral("purchase")][QStringLiteral("total")].toDouble(), 580.0);
    QCOMPARE(m_api->put(one, fixed, me.token).status, 200); // the same again moves nothing
    // 105 less the difference of 90 between the old line and the new one. Had the second,
    // identical edit been applied again, the figure would have moved away from 15.
    QCOMPARE(stock(*m_api, me, rice), 15.0);
    QCOMPARE(stock(*m_api, me, dal), 2.0);
    const QJsonObject listed = listOf(*m_api, me).first().toObject();
    QCOMPARE(listed.value(QStringLiteral("supplierName")).toString(), QStringLiteral("Ram Traders & Sons"));
    // The due is 580 − 500 = 80: the edit changed the total but not the amount paid.
    QCOMPARE(listed.value(QStringLiteral("total")).toDouble() - listed.value(QStringLiteral("amountPaid")).toDouble(), 80.0);

    QCOMPARE(m_api->put(one, purchase(QStringLiteral("X"), {}), me.token).status, 422); // refused edits change nothing
    QCOMPARE(stock(*m_api, me, rice), 15.0);

    // A payment made since on the Payments screen: the amount paid shown counts it, an edit keeps
    // it, and the purchase cannot go while it is set against it.
    const QJsonObject later{{QStringLiteral("direction"), QStringLiteral("out")}, {QStringLiteral("date"), QStringLiteral("2026-05-02")},
                            {QStringLiteral("amount"), 50}, {QStringLiteral("partyName"), QStringLiteral("Ram Traders & Sons")},
                            {QStringLiteral("allocations"), QJsonArray{QJsonObject{{QStringLiteral("purchaseId"), id}, {QStringLiteral("amount"), 50}}}}};
    const Reply paidLater = m_api->post(QStringLiteral("/api/payments"), later, me.token);
    QVERIFY2(paidLater.status == 201, qPrintable(paidLater.describe()));
    // 500 entered with the purchase plus the 50 allocated to it by the payment.
    QCOMPARE(listOf(*m_api, me).first()[QStringLiteral("amountPaid")].toDouble(), 550.0);
    // The amount sent back is the whole sum paid, later payment included. The service must not add
    // the 50 again, so the answer stays at 550 and the due is 580 − 550 = 30.
    QJsonObject shown = fixed;
    shown.insert(QStringLiteral("amountPaid"), 550); // as the form shows it
    const Reply again = m_api->put(one, shown, me.token);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.object()[QStringLiteral("purchase")][QStringLiteral("amountPaid")].toDouble(), 550.0);
    QCOMPARE(again.object()[QStringLiteral("purchase")][QStringLiteral("balanceDue")].toDouble(), 30.0);
    // The later payment alone is 50, so a whole sum of 20 cannot be true while that payment
    // stands.
    shown.insert(QStringLiteral("amountPaid"), 20);
    QCOMPARE(m_api->put(one, shown, me.token).status, 422); // below the later payment
    QCOMPARE(m_api->del(one, me.token).status, 409);
    // The payment is found again by its amount of 50, and any other outgoing payment is left
    // alone. Once it is deleted, nothing allocated later holds the purchase back.
    const QJsonArray out = m_api->get(QStringLiteral("/api/payments?direction=out"), me.token).object()[QStringLiteral("payments")].toArray();
    for (const QJsonValue& p : out)
        if (p[QStringLiteral("amount")].toDouble() == 50)
            QCOMPARE(m_api->del(QStringLiteral("/api/payments/%1").arg(p[QStringLiteral("id")].toInteger()), me.token).status, 200);

    const Reply deleted = m_api->del(one, me.token);
    QCOMPARE(deleted.status, 200);
    // Nothing outgoing may remain, so the 500 entered with the purchase must not outlive it as a
    // payment.
    QCOMPARE(m_api->get(QStringLiteral("/api/payments?direction=out"), me.token).object()[QStringLiteral("payments")].toArray().size(), 0);
    // The purchase still held 10 of rice and 2 of dal after the edits, so 15 − 10 returns to the
    // opening 5, and dal to 0.
    QCOMPARE(stock(*m_api, me, rice), 5.0);
    QCOMPARE(stock(*m_api, me, dal), 0.0);
    QCOMPARE(listOf(*m_api, me).size(), 0);
    QCOMPARE(m_api->del(one, me.token).status, 404);

    // movements() would hide the 'purchase_return' rows, so the table is read here with all
    // reasons except 'opening', which belongs to the items and not to the purchase.
    const auto db = m_svc.openDatabase();
    qv::server::db::Sql sql(*db);
    QStringList book;
    for (const auto& row : sql.all(QStringLiteral("SELECT reason, quantity_change, reference FROM stock_movements WHERE account_id = ? AND reason <> 'opening' ORDER BY id"),
                                   {me.id}))
        book << QStringLiteral("%1 %2 %3").arg(row.value(QStringLiteral("reason")).toString()).arg(row.value(QStringLiteral("quantity_change")).toDouble())
                    .arg(row.value(QStringLiteral("reference")).toString());
    // A movement keeps the supplier's name as it was when written: renaming the supplier does not
    // rewrite the first row.
    const QString before = QStringLiteral("Purchase #%1 · Ram Traders").arg(id);
    const QString after = QStringLiteral("Purchase #%1 · Ram Traders & Sons").arg(id);
    // The purchase adds 100; the first edit writes 10 − 100 = −90 for rice and 2 for dal; the
    // delete takes back 10 and 2. The repeated edit and the ones that changed only the amount paid
    // add no row.
    QCOMPARE(book, (QStringList{QStringLiteral("purchase 100 ") + before, QStringLiteral("purchase_return -90 ") + after, QStringLiteral("purchase 2 ") + after,
                                QStringLiteral("purchase_return -10 ") + after, QStringLiteral("purchase_return -2 ") + after}));
}

void PurchasesTest::listAndIsolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    // Vendors are kept among the customers and told apart by partyType, so the new id is read from
    // "customer".
    const Reply vendor = m_api->post(QStringLiteral("/api/customers"),
                                     {{QStringLiteral("fullName"), QStringLiteral("Gupta Wholesale")}, {QStringLiteral("partyType"), QStringLiteral("vendor")}},
                                     two.a.token);
    QCOMPARE(vendor.status, 201);
    const qint64 vendorId = vendor.object()[QStringLiteral("customer")][QStringLiteral("id")].toInteger();
    const qint64 theirItem = createItem(*m_api, two.a, QStringLiteral("Tea"), 1);

    QJsonObject picked = purchase(QStringLiteral("Gupta Wholesale"), {line(QJsonValue(), QStringLiteral("Sugar"), 1, 40)}, QStringLiteral("15.5"));
    // Replaces the null that purchase() sets, so the supplier is now picked by id as well as
    // named.
    picked.insert(QStringLiteral("supplierId"), double(vendorId));
    picked.insert(QStringLiteral("notes"), QStringLiteral("Bill 44"));
    QCOMPARE(m_api->post(kPath, picked, two.a.token).status, 201);
    QCOMPARE(m_api->post(kPath, purchase(QStringLiteral("Later"), {line(QJsonValue(), QStringLiteral("Salt"), 1, 10)}), two.a.token).status, 201);

    const QJsonArray mine = listOf(*m_api, two.a);
    QCOMPARE(mine.size(), 2);
    QCOMPARE(mine[0][QStringLiteral("supplierName")].toString(), QStringLiteral("Later")); // newest first
    const QJsonObject first = mine[1].toObject();
    QCOMPARE(first.value(QStringLiteral("supplierId")).toInteger(), vendorId);
    QCOMPARE(first.value(QStringLiteral("amountPaid")).toDouble(), 15.5);
    QCOMPARE(first.value(QStringLiteral("notes")).toString(), QStringLiteral("Bill 44"));
    QCOMPARE(first.value(QStringLiteral("status")).toString(), QStringLiteral("received"));
    // The final Z marks the time as UTC in ISO 8601.
    QVERIFY(first.value(QStringLiteral("createdAt")).toString().endsWith(QLatin1Char('Z')));

    // B sees none of A's purchases, cannot name A's vendor, and cannot raise A's item by its id.
    QCOMPARE(listOf(*m_api, two.b).size(), 0);
    picked.insert(QStringLiteral("supplierId"), double(vendorId));
    // The same body was accepted for A, so the vendor id, which is not B's, is what makes the
    // difference.
    QCOMPARE(m_api->post(kPath, picked, two.b.token).status, 422);
    // An item id from another account does not refuse the purchase: the line is kept as an
    // unmatched one. B has no item named Tea either, so no stock moves.
    QCOMPARE(m_api->post(kPath, purchase(QStringLiteral("X"), {line(double(theirItem), QStringLiteral("Tea"), 5, 1)}), two.b.token).status, 201);
    // Still the 1 it was created with; raising it by B's line would give 6.
    QCOMPARE(stock(*m_api, two.a, theirItem), 1.0);
    QCOMPARE(movements(two.b.id), QStringList());
}

// Runs the tests without a GUI application. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(PurchasesTest)
#include "tst_purchases.moc"
