// Items on both databases: every field stored with its type (numeric text accepted), partial
// updates, barcode look-up and uniqueness, paged search, stock movements, pictures kept out of lists
// and never lost by a stock change, and tenant isolation on every route.
#include "db/Database.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "api/SearchIndex.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <thread>

using namespace qv::test;

namespace {

const QString kPath = QStringLiteral("/api/items");
// A short PNG data URL. The tests compare it as text, so it must come back character for
// character.
const QString kPicture = QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");

QString itemPath(qint64 id) { return kPath + QStringLiteral("/%1").arg(id); }
// Barcodes may hold characters that a URL would interpret, so the code is encoded: AB/12 becomes
// AB%2F12 and stays one segment.
QString barcodePath(const QString& code) { return kPath + QStringLiteral("/barcode/") + QString::fromLatin1(QUrl::toPercentEncoding(code)); }

// A body with the item fields filled in, some numbers as JSON numbers and some as text on purpose.
// The barcode is fixed and must be unique within an account, so a test that creates this item more
// than once in one account has to blank it.
QJsonObject fullItem()
{
    return {{"itemType", "Product"},
            {"productName", "Steel glass"},
            {"sku", "STE-00A1B"},
            {"sellingPrice", "120.50"},
            {"sellingPriceTaxMode", "without_tax"},
            {"taxRate", "12"},
            {"primaryUnit", "PCS"},
            {"hsnSac", "7323"},
            {"purchasePrice", 80},
            {"purchasePriceTaxMode", "with_tax"},
            {"barcode", "8901234567890"},
            {"category", "Kitchen"},
            {"description", "Stainless\nsteel"},
            {"openingQuantity", "12.5"},
            {"openingPurchasePrice", 90},
            {"openingStockValue", "1125"},
            {"cess", "1%"},
            {"showOnlineDiscount", true},
            {"inventoryTracking", true},
            {"lowStockAlert", false},
            {"discount", "5"},
            {"discountType", "amount"},
            {"brand", "Prestige"},
            {"wholesalePrice", ""},
            {"reorderLevel", 3},
            {"maximumStock", "100"},
            {"imageUrl", kPicture},
            {"status", "active"},
            {"customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", "-1.25"}}, QJsonObject{{"label", "Axis"}}}}};
}

// Gives an empty object when the reply has no item. An id read from that is 0, which is how a
// failed create shows up in the tests.
QJsonObject itemOf(const Reply& r) { return r.object().value(QStringLiteral("item")).toObject(); }

// The movements of an item as "reason:change" in order.
QString movements(TestService& svc, qint64 itemId)
{
    auto db = svc.openDatabase();
    qv::server::db::Sql sql(*db);
    QStringList out;
    // The product's name is added as a third part, as in "opening:10:Rice". It is the name stored
    // with the movement, so rows written before a rename keep the old one.
    for (const auto& row : sql.all(QStringLiteral("SELECT reason, quantity_change, product_name FROM stock_movements WHERE item_id = ? ORDER BY id"), {itemId}))
        out << QStringLiteral("%1:%2:%3").arg(row.value("reason").toString()).arg(row.value("quantity_change").toDouble()).arg(row.value("product_name").toString());
    return out.join(QLatin1Char(' '));
}

// The statement must name its result column n and yield a row, since the value is looked up by
// that name and the row is not checked.
qint64 count(TestService& svc, const QString& statement)
{
    auto db = svc.openDatabase();
    return qv::server::db::Sql(*db).one(statement)->value(QStringLiteral("n")).toLongLong();
}

// Items written straight into the database, oldest first, named with letters no search of these
// tests holds ("qwxy…" spelling the number in base 4).
void addFillers(TestService& svc, qint64 accountId, int count)
{
    const auto database = svc.openDatabase();
    qv::server::db::Sql sql(*database);
    // One transaction around the inserts, so the rows appear together at the commit and there is
    // no commit for each row.
    qv::server::db::Transaction tx(sql);
    for (int i = 0; i < count; ++i) {
        QString name;
        // Writes i as seven base-4 digits with q, w, x and y for 0 to 3, lowest digit first and
        // each one put in front. For example 6 is 1 * 4 + 2 and becomes "qqqqqwx". Seven digits
        // give 16384 different names.
        for (int d = 0, n = i; d < 7; ++d, n /= 4)
            name.prepend(QLatin1Char("qwxy"[n % 4]));
        // The insert goes past the service, so the search text has to be filled in here. The times
        // of 0 make these rows older than items created through the API.
        sql.change(QStringLiteral("INSERT INTO items (account_id, product_name, search_text, created_at, updated_at) VALUES (?, ?, ?, 0, 0)"),
                   {accountId, name, name});
    }
    // Until this commit the service, on its own connection, cannot see the rows.
    tx.commit();
}

} // namespace

// The tests share one service and database. Those that count rows, page through lists or rely on
// particular barcodes register an account of their own, while the others use m_me and must leave
// behind nothing that would disturb a later test.
class ItemsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFieldTyped();
    void partialUpdateAndDelete();
    void numbers_data();
    void numbers();
    void refusals_data();
    void refusals();
    void barcodes();
    void searchAndPaging_data();
    void searchAndPaging();
    void stockMovements();
    void relativeStockChanges();
    void concurrentStockChanges();
    void pictures();
    void isolation();

private:
    TestService m_svc;
    // Created in initTestCase(), because the address is taken from the service after it has
    // started. Declared after m_svc, so it is destroyed before it.
    std::unique_ptr<ApiClient> m_api;
    // The account for tests that need no clean list.
    Account m_me;
};

// Qt Test runs this slot before the others. If it fails, the remaining tests are not run, so they
// can rely on the client and the account.
void ItemsTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("items"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
}

void ItemsTest::everyFieldTyped()
{
    // A separate account, since this item keeps its barcode and is not deleted.
    QV_ACCOUNT(me, *m_api, "items-fields");
    const Reply created = m_api->post(kPath, fullItem(), me.token);
    QCOMPARE(created.status, 201);
    const QJsonObject item = itemOf(created);
    const qint64 id = item.value("id").toInteger();
    QVERIFY(id > 0);

    // Starts from what was sent and replaces just what the service is meant to convert, so a field
    // missing from this list must come back as it went in.
    QJsonObject expected = fullItem();
    expected.insert("id", id);
    expected.insert("sellingPrice", 120.5);
    expected.insert("taxRate", 12);
    expected.insert("openingQuantity", 12.5);
    expected.insert("openingStockValue", 1125);
    expected.insert("discount", 5);
    // A blank price is stored as no price, which reads as null and not as 0.
    expected.insert("wholesalePrice", QJsonValue());
    expected.insert("maximumStock", 100);
    // The second custom field was sent without a value and gets an empty text.
    expected.insert("customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", "-1.25"}}, QJsonObject{{"label", "Axis"}, {"value", ""}}});
    expected.insert("hasImage", true);
    // Read back with a GET, so the check covers what was stored and not merely what the create
    // answered.
    QJsonObject read = itemOf(m_api->get(itemPath(id), me.token));
    QVERIFY(!read.value("createdAt").toString().isEmpty());
    QCOMPARE(read.value("updatedAt"), read.value("createdAt"));
    // The times cannot be known in advance, so they are checked above and then removed for the
    // comparison of the whole object.
    read.remove("createdAt");
    read.remove("updatedAt");
    // Comparing whole objects also catches a field that is lost or that was not expected.
    QCOMPARE(read, expected);

    // A bare item takes the defaults.
    const QJsonObject bare = itemOf(m_api->post(kPath, {{"productName", "Repair"}}, me.token));
    QCOMPARE(bare.value("itemType").toString(), QStringLiteral("Product"));
    QCOMPARE(bare.value("status").toString(), QStringLiteral("active"));
    QCOMPARE(bare.value("discountType").toString(), QStringLiteral("percent"));
    QCOMPARE(bare.value("sellingPriceTaxMode").toString(), QStringLiteral("with_tax"));
    // A quantity left out is 0, but a price left out is null: no price is different from a price
    // of zero.
    QCOMPARE(bare.value("openingQuantity"), QJsonValue(0));
    QCOMPARE(bare.value("sellingPrice"), QJsonValue());
    QCOMPARE(bare.value("customFields"), QJsonValue(QJsonArray()));
    QCOMPARE(bare.value("imageUrl").toString(), QString());
    QCOMPARE(bare.value("hasImage"), QJsonValue(false));
}

void ItemsTest::partialUpdateAndDelete()
{
    const qint64 id = itemOf(m_api->post(kPath, fullItem(), m_me.token)).value("id").toInteger();
    // Changes two fields and clears a third. An empty text in the body clears the category, while
    // a field that is not sent keeps its value.
    const Reply put = m_api->put(itemPath(id), {{"productName", "Steel tumbler"}, {"sellingPrice", 99}, {"category", ""}}, m_me.token);
    QCOMPARE(put.status, 200);
    const QJsonObject after = itemOf(m_api->get(itemPath(id), m_me.token));
    QCOMPARE(after.value("productName").toString(), QStringLiteral("Steel tumbler"));
    QCOMPARE(after.value("sellingPrice"), QJsonValue(99));
    QCOMPARE(after.value("category").toString(), QString());
    QCOMPARE(after.value("brand").toString(), QStringLiteral("Prestige")); // not in the body: kept
    QCOMPARE(after.value("openingQuantity"), QJsonValue(12.5));
    // The reply to the PUT is the full item as stored, so a client need not read it again.
    QCOMPARE(after, itemOf(put));

    // The delete also frees the fixed barcode of fullItem() in the shared account. Afterwards
    // reading, changing and deleting the item again all answer 404.
    QCOMPARE(m_api->del(itemPath(id), m_me.token).status, 200);
    QCOMPARE(m_api->get(itemPath(id), m_me.token).status, 404);
    QCOMPARE(m_api->put(itemPath(id), {{"sku", "X"}}, m_me.token).status, 404);
    QCOMPARE(m_api->del(itemPath(id), m_me.token).status, 404);
}

// Number fields take JSON numbers or numeric text; blank is none (or 0 where a quantity is meant).
void ItemsTest::numbers_data()
{
    // Each row gives a field, the value sent for it and the value expected on reading it back.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("sent");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("price as text") << "sellingPrice" << QJsonValue("1250.5") << QJsonValue(1250.5);
    // Prices keep two decimals, and the half is rounded up: 10.005 is stored as 10.01.
    QTest::newRow("price rounded to paise") << "purchasePrice" << QJsonValue(10.005) << QJsonValue(10.01);
    // The same blank text gives null for a price and 0 for a quantity, as the next row shows.
    QTest::newRow("price blank") << "sellingPrice" << QJsonValue("") << QJsonValue();
    QTest::newRow("quantity blank") << "openingQuantity" << QJsonValue("") << QJsonValue(0);
    QTest::newRow("quantity padded text") << "openingQuantity" << QJsonValue(" 7 ") << QJsonValue(7);
    // Stock may go below zero, so a negative quantity is stored as it is.
    QTest::newRow("negative quantity") << "openingQuantity" << QJsonValue(-2) << QJsonValue(-2);
    QTest::newRow("tax rate fraction") << "taxRate" << QJsonValue("0.25") << QJsonValue(0.25);
    // Undefined marks a field to leave out of the request altogether. The test function checks for
    // it.
    QTest::newRow("opening value absent") << "openingStockValue" << QJsonValue(QJsonValue::Undefined) << QJsonValue(0);
}

void ItemsTest::numbers()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, sent);
    QFETCH(QJsonValue, stored);
    QJsonObject body{{"productName", "Number check"}};
    if (!sent.isUndefined())
        body.insert(field, sent);
    const Reply r = m_api->post(kPath, body, m_me.token);
    QCOMPARE(r.status, 201);
    // Fetches the item again by the id just created, so the stored value is compared and not an
    // echo of the request.
    QCOMPARE(itemOf(m_api->get(itemPath(itemOf(r).value("id").toInteger()), m_me.token)).value(field), stored);
}

void ItemsTest::refusals_data()
{
    // The message is compared as a whole, so changing a text in the service means changing it here
    // too.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    // Spaces alone do not make a name.
    QTest::newRow("name blank") << "productName" << QJsonValue("  ") << "Product name is required.";
    QTest::newRow("price not numeric") << "sellingPrice" << QJsonValue("12abc") << "sellingPrice must be a number or empty.";
    QTest::newRow("quantity as list") << "openingQuantity" << QJsonValue(QJsonArray{1}) << "openingQuantity must be a number or empty.";
    QTest::newRow("custom fields not a list") << "customFields" << QJsonValue(QJsonObject{{"label", "x"}})
                                              << "customFields must be a list of label and value texts.";
    // Custom values must be texts. A number is refused instead of being converted, unlike the
    // number fields, which do take numeric text.
    QTest::newRow("custom value a number") << "customFields" << QJsonValue(QJsonArray{QJsonObject{{"label", "x"}, {"value", 3}}})
                                           << "customFields must be a list of label and value texts.";
    // A well-formed data URL of another type is refused because its type is not one of the picture
    // types.
    QTest::newRow("picture not an image") << "imageUrl" << QJsonValue("data:text/html;base64,PGI+") << "The product image must be a PNG, JPEG or WebP picture.";
    // Flags take a JSON true or false, not a word.
    QTest::newRow("flag as text") << "lowStockAlert" << QJsonValue("yes") << "lowStockAlert must be true or false.";
}

// Refused on create and on update alike; the stored item is unchanged.
void ItemsTest::refusals()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    QJsonObject body = fullItem();
    body.insert(field, value);
    // The rows share one account, and fullItem() has a fixed barcode. Blanked, it cannot cause a
    // 409 that would hide the 422 this test is about.
    body.insert("barcode", "");
    const Reply created = m_api->post(kPath, body, m_me.token);
    QCOMPARE(created.status, 422);
    QCOMPARE(created.message(), message);

    QJsonObject good = fullItem();
    good.insert("barcode", "");
    // Unlike the body above, this item is valid and stays in the account, which is the other
    // reason for blanking the barcode.
    const qint64 id = itemOf(m_api->post(kPath, good, m_me.token)).value("id").toInteger();
    const QJsonObject before = itemOf(m_api->get(itemPath(id), m_me.token));
    // Sends the bad field alone, so the refusal can have no other cause.
    const Reply updated = m_api->put(itemPath(id), {{field, value}}, m_me.token);
    QCOMPARE(updated.status, 422);
    QCOMPARE(updated.message(), message);
    // The whole item is compared, updatedAt included, so a refused update must not touch the row
    // at all.
    QCOMPARE(itemOf(m_api->get(itemPath(id), m_me.token)), before);
}

void ItemsTest::barcodes()
{
    QV_ACCOUNT(me, *m_api, "items-barcodes");
    QV_ACCOUNT(other, *m_api, "items-barcodes-2");
    // Holds characters with a meaning in a URL (/ % ? #), wildcards of SQL LIKE (% and _), a space
    // and a letter outside ASCII. The look-up has to treat them all as plain text.
    const QString odd = QStringLiteral("AB/12 %_?#é");
    const qint64 a = itemOf(m_api->post(kPath, {{"productName", "Odd"}, {"barcode", " " + odd + " "}, {"sku", "S1"}}, me.token)).value("id").toInteger();
    QVERIFY(a > 0);
    const Reply found = m_api->get(barcodePath(odd), me.token);
    QCOMPARE(found.status, 200);
    QCOMPARE(itemOf(found).value("id").toInteger(), a);
    QCOMPARE(itemOf(found).value("barcode").toString(), odd); // trimmed

    const Reply missing = m_api->get(barcodePath("0000"), me.token);
    QCOMPARE(missing.status, 404);
    QCOMPARE(missing.message(), QStringLiteral("Item not found"));
    // A code of spaces finds nothing. It must not be taken as a search for items without a
    // barcode.
    QCOMPARE(m_api->get(barcodePath(" "), me.token).status, 404);

    // One item per barcode within an account, on create and on update; SKUs and blank barcodes repeat.
    const Reply dup = m_api->post(kPath, {{"productName", "Copy"}, {"barcode", odd}}, me.token);
    QCOMPARE(dup.status, 409);
    // The refusal names the code, so the user can see which barcode is taken.
    QVERIFY2(dup.message().contains(odd), qPrintable(dup.message()));
    // Has the SKU of the first item and no barcode, and is accepted: SKUs need not be unique.
    const qint64 b = itemOf(m_api->post(kPath, {{"productName", "Other"}, {"sku", "S1"}}, me.token)).value("id").toInteger();
    QVERIFY(b > 0);
    QCOMPARE(m_api->post(kPath, {{"productName", "Third"}, {"sku", "S1"}, {"barcode", ""}}, me.token).status, 201);
    QCOMPARE(m_api->put(itemPath(b), {{"barcode", odd}}, me.token).status, 409);
    // The refused update left the second item without a barcode.
    QCOMPARE(itemOf(m_api->get(itemPath(b), me.token)).value("barcode").toString(), QString());
    // Sending an item's own barcode again is no duplicate, so the uniqueness check has to leave
    // out the item being changed.
    QCOMPARE(m_api->put(itemPath(a), {{"barcode", odd}, {"sku", "S2"}}, me.token).status, 200); // its own barcode

    // Another account may use the same code and cannot look up the first one's item.
    QCOMPARE(m_api->get(barcodePath(odd), other.token).status, 404);
    QCOMPARE(m_api->post(kPath, {{"productName", "Theirs"}, {"barcode", odd}}, other.token).status, 201);
}

void ItemsTest::searchAndPaging_data()
{
    QTest::addColumn<int>("fillers");
    // With no fillers the account holds the five items of the test and stays on the SQL path.
    QTest::newRow("searched in SQL") << 0;
    // Past the size where the service searches an account's texts in memory: the same answers.
    QTest::newRow("searched in memory") << int(qv::server::api::kIndexedRecords);
}

void ItemsTest::searchAndPaging()
{
    QFETCH(int, fillers);
    m_svc.forgetRateLimits();
    // The number of fillers is part of the name, so the two rows register different accounts and
    // neither finds the other's items.
    const Account me = registerAccount(*m_api, QStringLiteral("items-search-%1").arg(fillers));
    QVERIFY2(me.ok(), qPrintable(me.error));
    // Added before the five items, so those are the newest and stand at the front of the lists.
    addFillers(m_svc, me.id, fillers);
    // The texts are chosen so that each query below can match in one particular field: category,
    // SKU, description, barcode or name. Two categories differ in case alone.
    const QList<QJsonObject> items{
        {{"productName", "Basmati Rice"}, {"category", "Grocery"}},
        {{"productName", "Cotton kurta"}, {"sku", "KRT-100%"}},
        {{"productName", "Lens"}, {"description", "Blue_cut \"coating\""}},
        {{"productName", "Soap"}, {"barcode", "8901030"}, {"brand", "Lux"}},
        {{"productName", "Oil"}, {"category", "GROCERY"}},
    };
    for (const QJsonObject& item : items)
        QCOMPARE(m_api->post(kPath, item, me.token).status, 201);
    // Returns the names found, in the order of the list. The query goes into the URL as written,
    // so callers encode it themselves: %25 is a percent sign, %20 a space and %22 a quote.
    const auto names = [&](const QString& query) {
        QStringList out;
        for (const QJsonValue& v : m_api->get(kPath + "?" + query, me.token).object().value("items").toArray())
            out << v.toObject().value("productName").toString();
        return out.join(QLatin1Char(','));
    };
    QCOMPARE(names("q=grocery"), QStringLiteral("Oil,Basmati Rice")); // category, any case, newest first
    // The spaces around the word are dropped before the search.
    QCOMPARE(names("q=%20RICE%20"), QStringLiteral("Basmati Rice"));
    QCOMPARE(names("q=100%25"), QStringLiteral("Cotton kurta")); // SKU, % literal
    QCOMPARE(names("q=e_c"), QStringLiteral("Lens")); // description, _ literal
    // As a wildcard a single % would return the whole list. As a plain character it is found in
    // one SKU.
    QCOMPARE(names("q=%25"), QStringLiteral("Cotton kurta"));
    // As a wildcard the underscore would also match the "er" in Grocery and bring in the rice and
    // the oil.
    QCOMPARE(names("q=e_"), QStringLiteral("Lens")); // below three characters
    QCOMPARE(names("q=%22coat"), QStringLiteral("Lens")); // a quote is a plain character
    QCOMPARE(names("q=ap"), QStringLiteral("Soap"));
    QCOMPARE(names("q=1030"), QStringLiteral("Soap")); // barcode
    QCOMPARE(names("q=lux"), QString()); // brand is not searched
    QCOMPARE(names("q=nothing"), QString());

    // The search follows renames and deletes.
    const qint64 soap = m_api->get(kPath + "?q=soap", me.token).object().value("items").toArray().at(0).toObject().value("id").toInteger();
    QCOMPARE(m_api->put(itemPath(soap), {{"productName", "Detergent"}}, me.token).status, 200);
    QCOMPARE(names("q=soap"), QString());
    // Part of a word in the middle of the new name is enough, so the search text was rebuilt on
    // the rename.
    QCOMPARE(names("q=tergen"), QStringLiteral("Detergent"));
    QCOMPARE(m_api->del(itemPath(soap), me.token).status, 200);
    QCOMPARE(names("q=tergen"), QString());
    // Brings the account back to five items, with the soap now the newest. The 201 also shows that
    // a deleted item's barcode can be used again.
    QCOMPARE(m_api->post(kPath, {{"productName", "Soap"}, {"barcode", "8901030"}}, me.token).status, 201);

    // Newest first the items are Soap, Oil, Lens, Cotton kurta, Basmati Rice. With two on a page,
    // the second page starts at Lens.
    const QJsonObject page2 = m_api->get(kPath + "?page=2&pageSize=2", me.token).object();
    QCOMPARE(page2.value("items").toArray().size(), 2);
    QCOMPARE(page2.value("items").toArray().at(0).toObject().value("productName").toString(), QStringLiteral("Lens"));
    QCOMPARE(page2.value("items").toArray().at(0).toObject().contains("imageUrl"), false);
    // The pages are the total divided by 2 and rounded up, written as (total + 1) / 2 in whole
    // numbers. With no fillers that is 6 / 2 = 3.
    QCOMPARE(page2.value("pagination").toObject(), (QJsonObject{{"page", 2}, {"pageSize", 2}, {"total", 5 + fillers}, {"totalPages", (6 + fillers) / 2}}));
    // Values out of bounds are brought into range instead of being refused: page 0 becomes 1 and a
    // page size of 5000 becomes 100. Adding 99 before dividing by 100 rounds the pages up, which
    // gives 1 for five items.
    const QJsonObject capped = m_api->get(kPath + "?pageSize=5000&page=0", me.token).object().value("pagination").toObject();
    QCOMPARE(capped, (QJsonObject{{"page", 1}, {"pageSize", 100}, {"total", 5 + fillers}, {"totalPages", (104 + fillers) / 100}}));
    const QJsonObject none = m_api->get(kPath + "?q=zzz", me.token).object().value("pagination").toObject();
    // A search without results still reports one page, so page 1 remains valid.
    QCOMPARE(none.value("totalPages"), QJsonValue(1));
}

// A quantity given on create is an "opening" movement; a changed quantity an "adjustment" of the
// difference; updates that do not change it write nothing.
void ItemsTest::stockMovements()
{
    const qint64 id = itemOf(m_api->post(kPath, {{"productName", "Rice"}, {"openingQuantity", "10"}}, m_me.token)).value("id").toInteger();
    QCOMPARE(movements(m_svc, id), QStringLiteral("opening:10:Rice"));
    // Going from 10 to 7.3 is a movement of -2.7. The rename in the same request applies to it
    // too, as the movement carries the new name.
    QCOMPARE(m_api->put(itemPath(id), {{"productName", "Rice 1kg"}, {"openingQuantity", 7.3}}, m_me.token).status, 200);
    // The text "7.30" is the same quantity as the stored 7.3. The comparison is made on the
    // number, so nothing is written.
    QCOMPARE(m_api->put(itemPath(id), {{"openingQuantity", "7.30"}, {"sku", "R1"}}, m_me.token).status, 200);
    QCOMPARE(m_api->put(itemPath(id), {{"sku", "R2"}}, m_me.token).status, 200);
    QCOMPARE(m_api->put(itemPath(id), {{"openingQuantity", 7.6}}, m_me.token).status, 200);
    QCOMPARE(movements(m_svc, id), QStringLiteral("opening:10:Rice adjustment:-2.7:Rice 1kg adjustment:0.3:Rice 1kg"));

    // "Service" is just the product name here. The item has no movement because no quantity was
    // given.
    const qint64 empty = itemOf(m_api->post(kPath, {{"productName", "Service"}}, m_me.token)).value("id").toInteger();
    QCOMPARE(movements(m_svc, empty), QString());

    // A refused update (duplicate barcode) leaves neither the quantity nor a movement behind.
    QCOMPARE(m_api->post(kPath, {{"productName", "Taken"}, {"barcode", "M-1"}}, m_me.token).status, 201);
    // The new quantity would be valid by itself. Since the barcode is refused, both parts must be
    // dropped together, or stock and movements would no longer agree.
    QCOMPARE(m_api->put(itemPath(id), {{"openingQuantity", 1}, {"barcode", "M-1"}}, m_me.token).status, 409);
    QCOMPARE(itemOf(m_api->get(itemPath(id), m_me.token)).value("openingQuantity"), QJsonValue(7.6));
    QCOMPARE(movements(m_svc, id), QStringLiteral("opening:10:Rice adjustment:-2.7:Rice 1kg adjustment:0.3:Rice 1kg"));
}

// Stock in and out are changes of the stored quantity, recorded as adjustments; bad changes and
// another account's item are refused.
void ItemsTest::relativeStockChanges()
{
    QV_ACCOUNT(other, *m_api, "items-stock-other");
    const qint64 id = itemOf(m_api->post(kPath, {{"productName", "Dal"}, {"openingQuantity", 4}, {"imageUrl", kPicture}}, m_me.token)).value("id").toInteger();
    const QString stock = itemPath(id) + QStringLiteral("/stock");
    const Reply in = m_api->post(stock, {{"stockChange", 2.5}}, m_me.token);
    QVERIFY2(in.status == 200, qPrintable(in.describe()));
    QCOMPARE(itemOf(in).value("openingQuantity"), QJsonValue(6.5));
    // The reply carries the full item with its picture, which a change of stock must not drop.
    QCOMPARE(itemOf(in).value("imageUrl").toString(), kPicture);
    // From 6.5, taking out 7 leaves -0.5: the change is not refused for lack of stock.
    QCOMPARE(itemOf(m_api->post(stock, {{"stockChange", -7}}, m_me.token)).value("openingQuantity"), QJsonValue(-0.5));
    // A change of 0 is accepted but writes no movement, as the list at the end shows.
    QCOMPARE(m_api->post(stock, {{"stockChange", 0}}, m_me.token).status, 200);
    // This route takes JSON numbers only. The text "3" is refused, although the item form would
    // accept it for a quantity, and so are null and a number far beyond any stock.
    for (const QJsonValue& bad : {QJsonValue(QStringLiteral("3")), QJsonValue(), QJsonValue(1e308)})
        QCOMPARE(m_api->post(stock, {{"stockChange", bad}}, m_me.token).status, 422);
    // Another account's item answers 404 just like an id that does not exist, so the reply does
    // not reveal that it is there.
    QCOMPARE(m_api->post(stock, {{"stockChange", 1}}, other.token).status, 404);
    QCOMPARE(m_api->post(kPath + QStringLiteral("/999999/stock"), {{"stockChange", 1}}, m_me.token).status, 404);
    QCOMPARE(movements(m_svc, id), QStringLiteral("opening:4:Dal adjustment:2.5:Dal adjustment:-7:Dal"));
}

// Sales, purchases and stock in/out made at the same time, 60 of them: the stock ends at the exact
// sum of their changes and equals the sum of its movements.
void ItemsTest::concurrentStockChanges()
{
    QV_ACCOUNT(me, *m_api, "items-concurrent");
    const qint64 id = itemOf(m_api->post(kPath, {{"productName", "Sugar"}, {"openingQuantity", 100}}, me.token)).value("id").toInteger();
    constexpr int kChanges = 60;
    constexpr int kThreads = 20; // under the service's cap of connections per address
    double expected = 100;
    // Repeats the rule of the threads: kinds 0 and 3 take out, 1 and 2 put in, with quantities
    // from 1 to 5. The first four changes are -1, +2, +3 and -4. Over 60 changes each kind meets
    // each quantity three times, so the sum is 0 and the expected stock is 100 again.
    for (int i = 0; i < kChanges; ++i)
        expected += (i % 4 == 0 || i % 4 == 3 ? -1 : 1) * (1 + i % 5);
    // The threads take their numbers from this counter. next++ is atomic, so each change is made
    // exactly once, whichever thread gets it.
    std::atomic<int> next{0};
    // Failures are counted and checked after the join, because a QCOMPARE inside the lambda would
    // merely return from the lambda and not end the test.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda refers to locals of this function, so the threads must be joined before the
        // function ends.
        threads.emplace_back([&] {
            // Each thread has its own client, so the requests really overlap and m_api is not
            // shared between threads.
            ApiClient api(m_svc.baseUrl());
            for (int i = next++; i < kChanges; i = next++) {
                const int quantity = 1 + i % 5;
                const int kind = i % 4; // sale, purchase, stock in, stock out
                // One line serves both documents: the sale has its rate and the purchase its
                // purchasePrice. The product id ties it to the item.
                const QJsonObject line{{"productName", "Sugar"}, {"productId", id}, {"quantity", quantity}, {"rate", 40}, {"purchasePrice", 30}};
                Reply r;
                // Each sale gets a number of its own, C- and the index, so it is a new document
                // and its full quantity is applied.
                if (kind == 0)
                    r = api.put(QStringLiteral("/api/invoices/C-%1").arg(i),
                                {{"payload", QJsonObject{{"documentType", "invoice"}, {"items", QJsonArray{line}}}}}, me.token);
                else if (kind == 1)
                    r = api.post(QStringLiteral("/api/purchases"), {{"supplierName", "Agro"}, {"items", QJsonArray{line}}}, me.token);
                else
                    r = api.post(itemPath(id) + QStringLiteral("/stock"), {{"stockChange", kind == 2 ? quantity : -quantity}}, me.token);
                // Sales and stock changes answer 200 and a purchase 201, so either counts as
                // success.
                if (r.status != 200 && r.status != 201)
                    ++failures;
            }
        });
    }
    // Joined before anything is read, so the stock below is final. A std::thread destroyed while
    // still joinable would end the program.
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    // The quantities are whole numbers, so the doubles can be compared exactly.
    QCOMPARE(itemOf(m_api->get(itemPath(id), me.token)).value("openingQuantity").toDouble(), expected);
    auto db = m_svc.openDatabase();
    const double moved = qv::server::db::Sql(*db).one(QStringLiteral("SELECT SUM(quantity_change) AS n FROM stock_movements WHERE item_id = ?"), {id})
                             ->value(QStringLiteral("n")).toDouble();
    // The sum includes the opening movement of 100, which is why it equals the stock itself and
    // not just the change.
    QCOMPARE(moved, expected);
}

// Lists carry only "hasImage"; a stock change built from a list row keeps the picture; pictures are
// stored once per account and dropped with their last item.
void ItemsTest::pictures()
{
    QV_ACCOUNT(me, *m_api, "items-pictures");
    const qint64 a = itemOf(m_api->post(kPath, {{"productName", "A"}, {"imageUrl", kPicture}}, me.token)).value("id").toInteger();
    const qint64 b = itemOf(m_api->post(kPath, {{"productName", "B"}, {"imageUrl", kPicture}}, me.token)).value("id").toInteger();
    // Limited to this account, since other tests put the same picture into the shared database
    // under other accounts.
    const QString stored = QStringLiteral("SELECT COUNT(*) AS n FROM item_images WHERE account_id = %1").arg(me.id);
    QCOMPARE(count(m_svc, stored), 1);

    // The newest item comes first, so this row is item B.
    QJsonObject row = m_api->get(kPath, me.token).object().value("items").toArray().at(0).toObject();
    QCOMPARE(row.value("id").toInteger(), b);
    QCOMPARE(row.contains("imageUrl"), false);
    QCOMPARE(row.value("hasImage"), QJsonValue(true));

    // Stock in from the list row: every field of the row sent back with a new quantity.
    const qint64 rowId = row.take("id").toInteger();
    row.insert("openingQuantity", 5);
    // The row has hasImage but no imageUrl. A missing imageUrl means "leave the picture alone",
    // and that is what keeps it here.
    QCOMPARE(m_api->put(itemPath(rowId), row, me.token).status, 200);
    QCOMPARE(itemOf(m_api->get(itemPath(b), me.token)).value("imageUrl").toString(), kPicture);

    // An empty imageUrl, in contrast to a missing one, removes the picture from the item.
    QCOMPARE(m_api->put(itemPath(a), {{"imageUrl", ""}}, me.token).status, 200);
    QCOMPARE(itemOf(m_api->get(itemPath(a), me.token)).value("hasImage"), QJsonValue(false));
    QCOMPARE(count(m_svc, stored), 1); // still used by b
    QCOMPARE(m_api->del(itemPath(b), me.token).status, 200);
    // B was the last item to use the picture, so deleting it removes the stored row as well.
    QCOMPARE(count(m_svc, stored), 0);
}

// Tries the item routes of one account with the token of another. The shared helper covers the
// path of a single item, and the look-up by barcode and the search are checked by hand.
void ItemsTest::isolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    const qint64 id = itemOf(m_api->post(kPath, {{"productName", "Mine"}, {"barcode", "ISO-1"}}, two.a.token)).value("id").toInteger();
    const QString err = checkIsolation(*m_api, two.a, two.b, itemPath(id), {{"productName", "Theirs"}});
    // The helper returns an empty text when the accounts are kept apart, otherwise a description
    // that becomes the failure message.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(m_api->get(barcodePath("ISO-1"), two.b.token).status, 404);
    QCOMPARE(m_api->get(kPath + "?q=mine", two.b.token).object().value("items").toArray().size(), 0);
    // The owner's own search finds the item, which shows that the empty result above comes from
    // the account and not from the query.
    QCOMPARE(m_api->get(kPath + "?q=mine", two.a.token).object().value("items").toArray().size(), 1);
    // Without a token the list is refused with 401, not answered with an empty list.
    QCOMPARE(m_api->get(kPath).status, 401);
}

// Runs the slots in the order they are declared, without a GUI. The generated moc file below is
// needed because the class is defined in this source file.
QTEST_GUILESS_MAIN(ItemsTest)
#include "tst_items.moc"
