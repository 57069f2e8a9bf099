// The typed records of the service's resources: a record read and written back is the record that
// came, to the letter (fields the client does not name, nested ones, numbers sent as text); a
// changed field goes back in its own type; bodies carry the fields in the order the service reads.
#include "service/BankAccountsApi.h"
#include "service/CustomersApi.h"
#include "service/ExpensesApi.h"
#include "service/InvoicesApi.h"
#include "service/ItemsApi.h"
#include "service/PurchasesApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace qv;

namespace {

// Checks the client's record types against sample JSON alone, with no service or window. Each
// sample goes through fromJson and toJson and must come out with every field it had; then single
// members are changed, to show that the change is written in its own type while the untouched
// fields keep the form they came in. The last test pins the field lists that decide what a create
// or update body carries. Text that does not parse gives an empty object here, which the round
// trip test guards against.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// A record as the service sends it, with a field this client does not know of.
const char* const kParty = R"({"id": 7, "fullName": "Asha Traders", "partyType": "customer", "phoneCountryCode": "+91",
    "phone": "98450 12345", "email": "", "gstin": "29AABCT1332L1ZV", "stateCode": "29", "billingAddress": "1 MG Rd\nPune",
    "shippingAddress": "", "openingBalanceType": "debit", "openingBalanceAmount": 1500.5, "tdsEnabled": true, "notes": "",
    "tags": "wholesale", "discount": "", "ccEmails": "", "pricelist": "", "creditLimit": "50000",
    "createdAt": "2026-04-01T10:00:00Z", "updatedAt": "2026-04-02T10:00:00Z", "loyaltyTier": {"name": "gold", "since": 2024}})";

// Has prices that are null and not 0, a quantity with three decimals, custom fields of which one
// has a unit and one has not, and a warehouse field the client does not name. Each of these would
// be lost or altered by a careless rewrite.
const char* const kItem = R"({"id": 3, "itemType": "Product", "productName": "Lens", "sku": "LEN", "sellingPrice": 120.5,
    "sellingPriceTaxMode": "with_tax", "taxRate": 12, "primaryUnit": "PCS", "hsnSac": "9001", "purchasePrice": null,
    "purchasePriceTaxMode": "with_tax", "barcode": "890", "category": "Lenses", "description": "", "openingQuantity": 2.125,
    "openingPurchasePrice": null, "openingStockValue": null, "cess": "", "showOnlineDiscount": false, "inventoryTracking": true,
    "lowStockAlert": false, "discount": 0, "discountType": "percent", "brand": "", "wholesalePrice": null, "reorderLevel": 5,
    "maximumStock": null, "status": "active", "hasImage": false,
    "customFields": [{"label": "SPH", "value": "-1.25", "unit": "D"}, {"label": "CYL", "value": ""}],
    "createdAt": "2026-04-01T10:00:00Z", "updatedAt": "2026-04-01T10:00:00Z", "warehouse": "main"})";

// The paid amount is text while the total is a number. The first line has tax fields and an extra
// batch, the second neither, and the bill's tax details sit inside the payload next to an extra
// source.
const char* const kPurchase = R"({"id": 9, "createdAt": "2026-04-03T08:00:00Z", "supplierId": null, "supplierName": "Gupta",
    "total": 255, "amountPaid": "100.50", "notes": "Bill 7781", "status": "received",
    "payload": {"items": [{"productId": 3, "productName": "Lens", "barcode": "890", "quantity": 10, "purchasePrice": 25.5,
                           "taxRate": 18, "taxInclusive": true, "batch": "B-12"},
                          {"productId": null, "productName": "Cloth", "quantity": 2, "purchasePrice": 5}],
                "supplierGstin": "27AAACM2222B1Z8", "supplierState": "27", "billNumber": "MP-79", "billDate": "2025-05-09",
                "reverseCharge": false, "igst": 45.9, "source": "scanner"}})";

// The field unknown to the client here is approvedBy.
const char* const kExpense = R"({"id": 4, "expenseDate": "2026-04-05", "category": "Fuel", "vendorName": "", "paymentMode": "upi",
    "amount": 2450, "taxAmount": 441, "referenceNo": "UPI/402188331", "notes": "", "receiptUrl": "",
    "createdAt": "2026-04-05T09:00:00Z", "updatedAt": "2026-04-05T09:00:00Z", "approvedBy": 2})";

// The opening balance is null, which must not come back as 0, and swift is the field unknown to
// the client.
const char* const kBank = R"({"id": 2, "accountHolderName": "Green Leaf", "accountNumber": "001234", "ifscCode": "HDFC0000123",
    "bankName": "HDFC", "branchName": "Pune", "upiId": "greenleaf@okaxis", "upiNumber": "", "openingBalance": null, "notes": "",
    "isDefault": true, "createdAt": "2026-04-01T10:00:00Z", "updatedAt": "2026-04-01T10:00:00Z", "swift": "HDFCINBB"})";

// A stored credit note, with fields this client does not know of at every level.
const char* const kStoredDocument = R"({"id": 31, "invoiceNumber": "CN-2026-004", "createdAt": "2026-04-06T11:00:00Z", "createdBy": 2,
    "payload": {"documentType": "credit-note", "theme": "classic",
        "company": {"name": "Sharma Traders", "email": "", "phone": "+91 98300 11111", "address": "Kolkata", "gstin": "19ABCDE1234F1Z5",
                    "stateCode": "19", "registrationType": "Regular", "logoUrl": "", "cin": "U52100WB2020PTC000001"},
        "client": {"name": "Asha Stores", "email": "", "phone": "", "address": "Howrah", "gstin": "", "stateCode": "19", "tier": 3},
        "invoice": {"number": "CN-2026-004", "issueDate": "2026-04-06", "dueDate": "2026-04-20", "status": "Draft",
                    "placeOfSupply": "19", "reverseCharge": false, "originalNumber": "INV-2026-011", "originalDate": "2026-04-01",
                    "reason": "Sales return", "poNumber": "PO-77"},
        "payment": {"currency": "INR", "taxRate": "18", "discount": 0, "bankAccountId": 4, "accountName": "Sharma Traders",
                    "accountNumber": "0012", "bankName": "HDFC", "ifscCode": "HDFC0000123", "branchName": "", "upiId": "", "terms": 30},
        "signature": {"id": null, "name": "R. Sharma", "imageData": ""},
        "notes": "Goods returned",
        "items": [{"id": "aaaaaaaa", "productName": "Basmati Rice 5kg", "description": "", "hsnSac": "1006", "unit": "BAG",
                   "taxRate": null, "taxInclusive": true, "quantity": "2", "rate": 450.5, "mrp": 500, "cost": 380, "discount": 0,
                   "discountType": "percent", "barcode": "890123", "returnedQuantity": 1,
                   "customFields": [{"label": "SPH", "value": "-1.25", "unit": "D"}]},
                  {"id": "bbbbbbbb", "productName": "Cloth", "quantity": 1, "rate": 5}],
        "ewayBill": {"ewbNo": "331000112233", "validUpto": "2026-04-08"}}})";

// Gives every record type a function of the same signature, so that one test column can hold them
// all.
template <typename R>
QJsonObject roundTrip(const QJsonObject& record)
{
    return R::fromJson(record).toJson();
}

} // namespace

// The tests share nothing but the constant samples above, so they can run alone and in any order.
class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAndWrittenBackWhole_data();
    void readAndWrittenBackWhole();
    void changesGoBackTyped();
    void bodiesKeepTheirFieldsAndOrder();
};

void TestRecords::readAndWrittenBackWhole_data()
{
    QTest::addColumn<QJsonObject>("record");
    // Data fed to a column must have exactly the column's type. std::function built from
    // &roundTrip<...> deduces this same signature, so the rows need no cast.
    QTest::addColumn<std::function<QJsonObject(const QJsonObject&)>>("trip");
    QTest::newRow("party") << json(kParty) << std::function(&roundTrip<customers::Party>);
    QTest::newRow("item") << json(kItem) << std::function(&roundTrip<items::Item>);
    QTest::newRow("purchase") << json(kPurchase) << std::function(&roundTrip<purchases::Purchase>);
    QTest::newRow("expense") << json(kExpense) << std::function(&roundTrip<expenses::Expense>);
    QTest::newRow("bank account") << json(kBank) << std::function(&roundTrip<bankAccounts::BankAccount>);
    // The same sample is used twice: here with the outer record around it, and in the next row as
    // the bare payload, so a loss can be traced to one level or the other.
    QTest::newRow("stored billing document") << json(kStoredDocument) << std::function(&roundTrip<invoices::Stored>);
    QTest::newRow("billing document") << json(kStoredDocument).value("payload").toObject() << std::function(&roundTrip<invoices::Document>);
    // The id and the numbers are text and most fields are missing. The texts must come back as
    // texts, "99.50" with its last zero and not as 99.5.
    QTest::newRow("item, numbers as text") << json(R"({"id": "12", "productName": "Tea", "sellingPrice": "99.50", "taxRate": "5"})")
                                           << std::function(&roundTrip<items::Item>);
}

void TestRecords::readAndWrittenBackWhole()
{
    QFETCH(QJsonObject, record);
    QFETCH(std::function<QJsonObject(const QJsonObject&)>, trip);
    // A mistake in a sample would give an empty record, and the loop below would then pass without
    // comparing anything.
    QVERIFY(!record.isEmpty());
    const QJsonObject back = trip(record);
    // Goes through the fields that came in, so toJson may add others without failing. The
    // comparison is strict about type, so 5 is not "5", and it reaches into nested objects and
    // arrays. On failure the field's name and the whole written record are shown.
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        QVERIFY2(back.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(": ") + QJsonDocument(back).toJson(QJsonDocument::Compact)));
}

void TestRecords::changesGoBackTyped()
{
    customers::Party party = customers::Party::fromJson(json(kParty));
    // The amount is optional: it holds a number here and is emptied below.
    QCOMPARE(party.openingBalanceAmount, 1500.5);
    // Looks like a number but is kept as text, as it was sent.
    QCOMPARE(party.creditLimit, QStringLiteral("50000"));
    party.fullName = QStringLiteral("Asha & Sons");
    party.openingBalanceAmount.reset();
    const QJsonObject out = party.toJson();
    QCOMPARE(out.value("fullName").toString(), QStringLiteral("Asha & Sons"));
    // isNull is true for an explicit null and false for a missing key, so this also shows that the
    // field is still written.
    QVERIFY(out.value("openingBalanceAmount").isNull()); // none, for the service
    // A field the client has no member for survives a change made elsewhere in the record.
    QCOMPARE(out.value("loyaltyTier").toObject().value("name").toString(), QStringLiteral("gold"));

    // A purchase keeps what its lines carry that the form does not show.
    purchases::Purchase purchase = purchases::Purchase::fromJson(json(kPurchase));
    // Sent as the text "100.50", read as a number; the text itself is kept for writing back, as
    // the body check further down shows.
    QCOMPARE(purchase.amountPaid, 100.5);
    // A null id reads as no id, not as 0.
    QVERIFY(!purchase.supplierId);
    QCOMPARE(purchase.lines.size(), 2);
    QCOMPARE(purchase.lines[0].taxRate, 18.0);
    // The number comes from inside the payload, though the record has it as a member of its own.
    QCOMPARE(purchase.billNumber, QStringLiteral("MP-79"));
    // Three kinds of change: a new value for a field that was there, a value for one the line
    // never had, and a text that is emptied.
    purchase.lines[0].quantity = 4;
    purchase.lines[1].taxRate = 5;
    purchase.billNumber.clear();
    const QJsonObject body = purchase.body();
    const QJsonArray lines = body.value("items").toArray();
    QCOMPARE(lines.at(0).toObject().value("quantity").toDouble(), 4.0);
    // Neither the barcode nor the batch was touched, and the client has no member for batch; both
    // must still go out, or saving an edit would strip them from the stored line.
    QCOMPARE(lines.at(0).toObject().value("barcode").toString(), QStringLiteral("890"));
    QCOMPARE(lines.at(0).toObject().value("batch").toString(), QStringLiteral("B-12"));
    QCOMPARE(lines.at(1).toObject().value("taxRate").toDouble(), 5.0);
    // This line came with neither field. Giving it a rate also writes whether the price includes
    // the tax, as a plain false and not as a missing key.
    QCOMPARE(lines.at(1).toObject().value("taxInclusive"), QJsonValue(false));
    QCOMPARE(body.value("amountPaid"), QJsonValue("100.50")); // unchanged: as it came
    // The tax details go at the top of the body, the empty ones not at all; the payload keeps the rest.
    QCOMPARE(body.value("supplierGstin").toString(), QStringLiteral("27AAACM2222B1Z8"));
    // The bill number was emptied above and the reverse charge came as false; both count as empty
    // and are left out.
    QVERIFY(!body.contains("billNumber") && !body.contains("reverseCharge"));
    // toJson gives the record in its stored shape, with the tax details inside the payload; body,
    // used above, has them at the top.
    const QJsonObject payload = purchase.toJson().value("payload").toObject();
    QCOMPARE(payload.value("source").toString(), QStringLiteral("scanner"));
    // toString gives an empty text for a missing key as well, so this holds whether the number is
    // blank or gone.
    QCOMPARE(payload.value("billNumber").toString(), QString());
    // A line without a rate carries none.
    QVERIFY(!purchases::PurchaseLine{}.toJson().contains("taxRate"));

    // A billing document: each group and line typed, what the editor does not show kept.
    invoices::Document doc = invoices::Stored::fromJson(json(kStoredDocument)).payload;
    QCOMPARE(doc.documentType, QStringLiteral("credit-note"));
    // Read from the text "18"; the check near the end shows that it is written back as that text.
    QCOMPARE(doc.payment.taxRate, 18.0);
    QCOMPARE(doc.payment.bankAccountId, qint64(4));
    // The signature's id is null in the sample, which reads as none.
    QVERIFY(!doc.signature.id);
    QCOMPARE(doc.invoice.originalNumber, QStringLiteral("INV-2026-011"));
    QCOMPARE(doc.items.size(), 2);
    QCOMPARE(doc.items[0].quantity, 2.0);
    // No rate at all, which must not be mistaken for a rate of 0.
    QVERIFY(!doc.items[0].taxRate);
    // value(0) gives a default field when the list is empty, so a lost field fails the comparison
    // and does not stop the program.
    QCOMPARE(doc.items[0].customFields.value(0).value, QStringLiteral("-1.25"));
    // line finds an item by its id and returns a pointer, which is null when no item has that id,
    // as the next check shows.
    QCOMPARE(doc.line("bbbbbbbb")->productName, QStringLiteral("Cloth"));
    QVERIFY(!doc.line("cccccccc"));
    doc.items[0].rate = 400;
    // The rate came as null and now gets a number; it is taken away again at the end to see the
    // null return.
    doc.items[0].taxRate = 5;
    doc.items[0].customFields[0].value = QStringLiteral("-1.50");
    // This item came with just id, productName, quantity and rate, so the new rate has to be the
    // one key added. A purchase line behaves differently: there a rate brings the tax-included
    // flag with it.
    doc.items[1].taxRate = 12;
    doc.client.name = QStringLiteral("Asha & Sons");
    const QJsonObject written = doc.toJson();
    const QJsonObject first = written.value("items").toArray().at(0).toObject();
    QCOMPARE(first.value("rate").toDouble(), 400.0);
    QCOMPARE(first.value("taxRate").toDouble(), 5.0);
    QCOMPARE(first.value("quantity"), QJsonValue("2")); // unchanged: as it came
    // Not a member the editor works with, yet it is still there after the item's rate has changed.
    QCOMPARE(first.value("returnedQuantity").toInt(), 1);
    // The unit belongs to the custom field whose value was changed, so unknown fields are kept at
    // this depth too.
    QCOMPARE(first.value("customFields").toArray().at(0).toObject().value("unit").toString(), QStringLiteral("D"));
    QCOMPARE(first.value("customFields").toArray().at(0).toObject().value("value").toString(), QStringLiteral("-1.50"));
    // The short line stays short: only what changed is added.
    QCOMPARE(written.value("items").toArray().at(1).toObject().keys(), (QStringList{"id", "productName", "quantity", "rate", "taxRate"}));
    QCOMPARE(written.value("client").toObject().value("name").toString(), QStringLiteral("Asha & Sons"));
    // The client's tier stays although the name beside it was changed.
    QCOMPARE(written.value("client").toObject().value("tier").toInt(), 3);
    // Reading the rate as a number has not turned the stored text into one.
    QCOMPARE(written.value("payment").toObject().value("taxRate"), QJsonValue("18"));
    QCOMPARE(written.value("ewayBill").toObject().value("ewbNo").toString(), QStringLiteral("331000112233"));
    QCOMPARE(written.value("theme").toString(), QStringLiteral("classic"));
    // A line's rate taken away goes back as none.
    doc.items[0].taxRate.reset();
    // Null from the service, then 5, then none again: the key stays and holds null, as the sample
    // had it.
    QVERIFY(doc.toJson().value("items").toArray().at(0).toObject().value("taxRate").isNull());

    // A new record writes every field it names, so that a create body is whole.
    const QJsonObject fresh = expenses::Expense{}.toJson();
    // Runs over the body's own field list, so a field added to that list later is checked here
    // without touching the test.
    for (const QString& key : expenses::bodyFields())
        QVERIFY2(fresh.contains(key), qPrintable(key));
}

// String lists compare by position, so a name that is moved, added or dropped fails here. A new
// body field has to be entered in these lists at its right place.
void TestRecords::bodiesKeepTheirFieldsAndOrder()
{
    QCOMPARE(customers::bodyFields(),
             (QStringList{"fullName", "partyType", "phoneCountryCode", "phone", "email", "gstin", "stateCode", "billingAddress",
                          "shippingAddress", "openingBalanceType", "openingBalanceAmount", "tdsEnabled", "notes", "tags", "discount",
                          "ccEmails", "pricelist", "creditLimit"}));
    // The body has imageUrl where the sample record has hasImage; the id and the two time stamps
    // are not part of it.
    QCOMPARE(items::bodyFields(),
             (QStringList{"itemType", "productName", "sku", "sellingPrice", "sellingPriceTaxMode", "taxRate", "primaryUnit", "hsnSac",
                          "purchasePrice", "purchasePriceTaxMode", "barcode", "category", "description", "openingQuantity",
                          "openingPurchasePrice", "openingStockValue", "cess", "showOnlineDiscount", "inventoryTracking",
                          "lowStockAlert", "discount", "discountType", "brand", "wholesalePrice", "reorderLevel", "maximumStock",
                          "imageUrl", "status", "customFields"}));
    // The lines go out as items at the top level, followed by the tax details, with no payload
    // around them. The total is not sent.
    QCOMPARE(purchases::bodyFields(), (QStringList{"supplierId", "supplierName", "amountPaid", "notes", "status", "items", "supplierGstin",
                                                   "supplierState", "billNumber", "billDate", "reverseCharge"}));
    QCOMPARE(expenses::bodyFields(), (QStringList{"expenseDate", "category", "vendorName", "paymentMode", "amount", "taxAmount",
                                                  "referenceNo", "notes", "receiptUrl"}));
    // The bank accounts' order is asked for through the general template with the record type,
    // where the others above have a bodyFields function of their own.
    QCOMPARE(api::bodyOrder<bankAccounts::BankAccount>(),
             (QStringList{"accountHolderName", "accountNumber", "ifscCode", "bankName", "branchName", "upiId", "upiNumber",
                          "openingBalance", "notes", "isDefault"}));
}

// No test here opens a window; the macro supplies main and runs the slots of the class.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
