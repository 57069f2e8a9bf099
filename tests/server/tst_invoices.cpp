// Billing documents on both databases: stored records and their totals, kinds, numbers in paths,
// creation order, accounts kept apart, refused bodies and concurrent saves of one number.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <mutex>
#include <thread>

using namespace qv::test;

namespace {

// Exercises the /api/invoices endpoints over HTTP: a test starts its own service, registers one or
// two accounts, saves documents with PUT under their number and compares the replies and later
// GETs with what was sent. document() builds a full payload, body() wraps it, path() encodes the
// number, and numbers() and instant() pick values out of replies. Tests share no data, as service,
// client and account are locals of the test function and are made anew for every data row. Within
// a test the order of saves matters, since lists and "latest" are checked against it.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// toPercentEncoding() is given no exceptions, so "/" is encoded too: "INV/7" becomes "INV%2F7" and
// stays one path segment. Characters outside ASCII are encoded as their UTF-8 bytes, so the result
// fits Latin-1.
QString path(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }

// A document of a kind with two counting lines (1000 at 5 %, 3000 at the document's 18 %), a 400
// discount and a blank line that must not count: 4131 taxed, 3600 untaxed.
QJsonObject document(const QString& number, const QString& kind = QStringLiteral("invoice"), const QString& client = QStringLiteral("Acme Ventures"))
{
    // Client name and number are replaced below from the arguments. A syntax error in this literal
    // would not stop the test here: json() would return an empty object and the later comparisons
    // would fail instead.
    QJsonObject doc = json(R"({
        "company": {"name": "Northwind Creative", "gstin": "19ABCDE1234F1ZX"},
        "client": {"name": "", "email": "accounts@acme.example", "phone": "", "address": "Kolkata"},
        "invoice": {"number": "", "issueDate": "2026-04-20", "dueDate": "2026-05-04", "status": "Sent"},
        "payment": {"currency": "INR", "taxRate": 18, "discount": 400, "bankAccountId": null},
        "signature": {"id": null, "name": "", "imageData": ""},
        "notes": "Thank you.",
        "items": [
            {"id": "a1b2c3d4", "productName": "Design", "description": "", "hsnSac": "9983", "unit": "PCS", "taxRate": 5, "quantity": 2, "rate": 500},
            {"id": "e5f6g7h8", "productName": "Hosting", "description": "", "hsnSac": "", "unit": "PCS", "taxRate": null, "quantity": 1, "rate": 3000},
            {"id": "i9j0k1l2", "productName": " ", "description": "", "hsnSac": "", "unit": "PCS", "taxRate": null, "quantity": 9, "rate": 99999}
        ]
    })");
    doc.insert(QStringLiteral("documentType"), kind);
    // QJsonObject hands out nested objects by value, so a change to a group reaches the document
    // only when the group is inserted again. The same read, change, insert pattern is used for
    // "invoice" below and in the tests.
    QJsonObject client_ = doc.value(QStringLiteral("client")).toObject();
    client_.insert(QStringLiteral("name"), client);
    doc.insert(QStringLiteral("client"), client_);
    QJsonObject invoice = doc.value(QStringLiteral("invoice")).toObject();
    invoice.insert(QStringLiteral("number"), number);
    doc.insert(QStringLiteral("invoice"), invoice);
    return doc;
}

QJsonObject body(const QJsonObject& payload) { return {{QStringLiteral("payload"), payload}}; }

// Keeps the order of the reply, which is what the creation order checks rely on. A reply without
// an "invoices" array gives an empty list, the same as an account with no documents.
QStringList numbers(const Reply& list)
{
    QStringList out;
    for (const QJsonValue& v : list.object().value(QStringLiteral("invoices")).toArray())
        out << v.toObject().value(QStringLiteral("invoiceNumber")).toString();
    return out;
}

// Reads the time with its milliseconds, which the comparison of updatedAt with createdAt after a 5
// ms wait depends on. A missing or malformed field gives an invalid QDateTime.
QDateTime instant(const QJsonObject& record, const char* field)
{
    return QDateTime::fromString(record.value(QLatin1String(field)).toString(), Qt::ISODateWithMs);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data is not a test but fills the
// table for the slot of the same name, which then runs once per row.
class InvoicesTest : public QObject {
    Q_OBJECT

private slots:
    void storedRecord();
    void creationOrderAfterEdit();
    void createOnlySave();
    void kindsKeptApart();
    void numbersInPaths_data();
    void numbersInPaths();
    void accountsKeptApart();
    void refusedBodies_data();
    void refusedBodies();
    void concurrentSavesOfOneNumber();
    void gstChecks_data();
    void gstChecks();
    void totalIsThePrintedPayable();
};

// The record as saved and as read back: payload as sent (extra groups included), the total by the
// document rules (receipts untaxed), client name and status from the payload.
void InvoicesTest::storedRecord()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    // Declares "me", whose token the requests below carry. The client needs the service's base URL
    // and the account needs the client, hence the order service, client, account.
    QV_ACCOUNT(me, api, "owner");

    QJsonObject doc = document(QStringLiteral("INV-2026-001"));
    // A group that document() does not know. It takes part in the payload comparison below, so a
    // server that kept only known groups would fail there.
    doc.insert(QStringLiteral("ewayBill"), json(R"({"ewayBillNumber": "331000123456", "status": "generated", "vehicleNumber": "WB02AB1234"})"));
    const Reply saved = api.put(path(QStringLiteral("INV-2026-001")), body(doc), me.token);
    QCOMPARE(saved.status, 200);
    const QJsonObject rec = saved.object().value(QStringLiteral("invoice")).toObject();
    QCOMPARE(rec.value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("INV-2026-001"));
    QCOMPARE(rec.value(QStringLiteral("payload")).toObject(), doc);
    // The 400 discount is 10 % of the 4000 subtotal and lowers both lines before tax: 900 × 1.05 =
    // 945 and 2700 × 1.18 = 3186, together 4131.
    QCOMPARE(rec.value(QStringLiteral("total")).toDouble(), 4131.0);
    QCOMPARE(rec.value(QStringLiteral("clientName")).toString(), QStringLiteral("Acme Ventures"));
    QCOMPARE(rec.value(QStringLiteral("status")).toString(), QStringLiteral("Sent"));
    const QDateTime created = instant(rec, "createdAt");
    // The validity check must come first, because msecsTo() returns 0 for an invalid time and
    // would pass the one-minute limit. qAbs() allows the two clock readings to differ in either
    // direction.
    QVERIFY2(created.isValid() && qAbs(created.msecsTo(QDateTime::currentDateTimeUtc())) < 60000, qPrintable(rec.value(QStringLiteral("createdAt")).toString()));
    QCOMPARE(instant(rec, "updatedAt"), created);

    const Reply read = api.get(path(QStringLiteral("INV-2026-001")), me.token);
    QCOMPARE(read.status, 200);
    // Compares whole records, so the timestamps and any further fields must also be the same in
    // the save reply and in a later read.
    QCOMPARE(read.object().value(QStringLiteral("invoice")).toObject(), rec);

    // Untaxed kind, fractional amounts, a discount above the subtotal.
    QJsonObject receipt = document(QStringLiteral("RCP-2026-001"), QStringLiteral("receipt"));
    const Reply r1 = api.put(path(QStringLiteral("RCP-2026-001")), body(receipt), me.token);
    // 1000 + 3000 − 400 = 3600: the lines still carry their tax rates, but a receipt ignores them.
    QCOMPARE(r1.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("total")).toDouble(), 3600.0);
    QJsonObject odd = document(QStringLiteral("INV-2026-002"));
    // The line's own 5 % must win over the document's 18 %: 3 × 33.33 = 99.99, plus 5 % is 104.99,
    // while 18 % would give 117.99 and a total of 118.
    odd.insert(QStringLiteral("items"), QJsonArray{json(R"({"productName": "Tea", "quantity": 3, "rate": 33.33, "taxRate": 5})")});
    odd.insert(QStringLiteral("payment"), json(R"({"taxRate": 18, "discount": 0})"));
    QCOMPARE(api.put(path(QStringLiteral("INV-2026-002")), body(odd), me.token).object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("total")).toDouble(), 105.0); // 104.99 payable as whole rupees, as printed
    // 500 is more than the 99.99 subtotal; the total stops at 0 instead of going negative. This is
    // a second save of the same number, so it replaces the document stored above.
    odd.insert(QStringLiteral("payment"), json(R"({"taxRate": 18, "discount": 500})"));
    QCOMPARE(api.put(path(QStringLiteral("INV-2026-002")), body(odd), me.token).object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("total")).toDouble(), 0.0);

    // A bare payload without invoice status or client name still saves; both read back empty.
    const Reply bare = api.put(path(QStringLiteral("INV-2026-003")), body(json(R"({"items": []})")), me.token);
    // The payload has no "invoice" group at all, so the number can come only from the path.
    QCOMPARE(bare.status, 200);
    QCOMPARE(bare.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("status")).toString(), QString());
    QCOMPARE(bare.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("clientName")).toString(), QString());

    // Unknown number, and no token.
    const Reply missing = api.get(path(QStringLiteral("INV-2026-404")), me.token);
    QCOMPARE(missing.status, 404);
    QCOMPARE(missing.message(), QStringLiteral("Invoice not found"));
    // The document exists, so these two replies show that the missing token is what refuses the
    // request, for reading as well as for saving.
    QCOMPARE(api.get(path(QStringLiteral("INV-2026-001"))).status, 401);
    QCOMPARE(api.put(path(QStringLiteral("INV-2026-001")), body(doc)).status, 401);
}

// "If-None-Match: *" creates a document but never replaces a stored one of the same number.
void InvoicesTest::createOnlySave()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    // Uses send() because the request needs an extra header. The number in the path is fixed, so
    // every call aims at the same document.
    const auto createOnly = [&](const QJsonObject& doc) {
        return api.send(QStringLiteral("PUT"), path(QStringLiteral("INV-2026-001")), QJsonDocument(body(doc)).toJson(), me.token,
                        QStringLiteral("application/json"), {{"If-None-Match", "*"}});
    };
    const QJsonObject first = document(QStringLiteral("INV-2026-001"));
    QCOMPARE(createOnly(first).status, 200);
    QJsonObject second = first;
    // The notes are the only difference between the two documents, so the payload read back below
    // tells which of them is stored.
    second.insert(QStringLiteral("notes"), QStringLiteral("a different bill"));
    const Reply refused = createOnly(second);
    // 412 is HTTP's "Precondition Failed", the answer to a conditional request whose condition
    // does not hold.
    QCOMPARE(refused.status, 412);
    QCOMPARE(refused.message(), QStringLiteral("A document numbered INV-2026-001 already exists."));
    QCOMPARE(api.get(path(QStringLiteral("INV-2026-001")), me.token).object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject(), first);
    // A plain save still replaces it.
    QCOMPARE(api.put(path(QStringLiteral("INV-2026-001")), body(second), me.token).status, 200);
}

// An edit replaces the payload and keeps the document's place: the list stays in creation order, so
// the first entry (the base of the next number) is still the newest document.
void InvoicesTest::creationOrderAfterEdit()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    // Checked before the first save: with no documents "latest" is a 404, while the list is a
    // normal reply with no entries.
    const Reply none = api.get(QStringLiteral("/api/invoices/latest"), me.token);
    QCOMPARE(none.status, 404);
    QCOMPARE(none.message(), QStringLiteral("Invoice not found"));
    QCOMPARE(numbers(api.get(QStringLiteral("/api/invoices"), me.token)), QStringList());

    // Filled in the first pass of the loop only, so it keeps the record of INV-2026-001 as
    // created, for the createdAt comparison after the edit.
    QJsonObject first;
    for (const char* n : {"INV-2026-001", "INV-2026-002", "INV-2026-003"}) {
        const Reply r = api.put(path(QString::fromLatin1(n)), body(document(QString::fromLatin1(n))), me.token);
        QCOMPARE(r.status, 200);
        if (first.isEmpty())
            first = r.object().value(QStringLiteral("invoice")).toObject();
    }
    QTest::qWait(5); // a later updatedAt

    // Same number as the oldest document, with another client, status and item. The payment group
    // stays as document() made it, so its 400 discount still applies.
    QJsonObject edited = document(QStringLiteral("INV-2026-001"), QStringLiteral("invoice"), QStringLiteral("Globex Traders"));
    QJsonObject inv = edited.value(QStringLiteral("invoice")).toObject();
    inv.insert(QStringLiteral("status"), QStringLiteral("Paid"));
    edited.insert(QStringLiteral("invoice"), inv);
    edited.insert(QStringLiteral("items"), QJsonArray{json(R"({"productName": "Audit", "quantity": 1, "rate": 100, "taxRate": 0})")});
    const Reply r = api.put(path(QStringLiteral("INV-2026-001")), body(edited), me.token);
    QCOMPARE(r.status, 200);
    const QJsonObject rec = r.object().value(QStringLiteral("invoice")).toObject();
    QCOMPARE(rec.value(QStringLiteral("payload")).toObject(), edited);
    QCOMPARE(rec.value(QStringLiteral("clientName")).toString(), QStringLiteral("Globex Traders"));
    QCOMPARE(rec.value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
    QCOMPARE(rec.value(QStringLiteral("total")).toDouble(), 0.0); // discount 400 over a 100 subtotal
    // Compares the stored text itself, so an edit may not even rewrite createdAt in another
    // format.
    QCOMPARE(rec.value(QStringLiteral("createdAt")), first.value(QStringLiteral("createdAt")));
    QVERIFY(instant(rec, "updatedAt") > instant(rec, "createdAt"));

    const Reply list = api.get(QStringLiteral("/api/invoices"), me.token);
    QCOMPARE(list.status, 200);
    // Newest first. INV-2026-001 was written last but stays at the end; ordering by updatedAt
    // would give 001, 003, 002.
    QCOMPARE(numbers(list), (QStringList{QStringLiteral("INV-2026-003"), QStringLiteral("INV-2026-002"), QStringLiteral("INV-2026-001")}));
    // List entries are full records, payload included, equal to the reply of the save.
    QCOMPARE(list.object().value(QStringLiteral("invoices")).toArray().last().toObject(), rec);
    const Reply latest = api.get(QStringLiteral("/api/invoices/latest"), me.token);
    // The edit must not make INV-2026-001 the latest, or the next number would be derived from 001
    // instead of 003.
    QCOMPARE(latest.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("INV-2026-003"));
}

// Each kind is its own list; a missing or unknown kind is "invoice", on save and in the query.
void InvoicesTest::kindsKeptApart()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    // document() sets a kind by default, so it has to be taken out to test the missing case.
    QJsonObject untyped = document(QStringLiteral("X-1"));
    untyped.remove(QStringLiteral("documentType"));
    // The list is saved from top to bottom, and that order decides the expected lists below, which
    // run the other way round.
    const QList<QPair<QString, QJsonObject>> docs{
        {QStringLiteral("INV-2026-001"), document(QStringLiteral("INV-2026-001"))},
        {QStringLiteral("QT-2026-001"), document(QStringLiteral("QT-2026-001"), QStringLiteral("quotation"))},
        {QStringLiteral("QT-2026-002"), document(QStringLiteral("QT-2026-002"), QStringLiteral("quotation"))},
        {QStringLiteral("KB-2026-001"), document(QStringLiteral("KB-2026-001"), QStringLiteral("kacha"))},
        {QStringLiteral("BINV-2026-001"), document(QStringLiteral("BINV-2026-001"), QStringLiteral("barcode"))},
        {QStringLiteral("X-1"), untyped},
        {QStringLiteral("X-2"), document(QStringLiteral("X-2"), QStringLiteral("proforma"))},
    };
    for (const auto& [number, doc] : docs)
        QCOMPARE(api.put(path(number), body(doc), me.token).status, 200);

    // Appends the query as given, so callers encode it themselves, as the "%20" case does.
    const auto listed = [&](const QString& query) { return numbers(api.get(QStringLiteral("/api/invoices") + query, me.token)); };
    // X-1 has no kind and X-2 has "proforma", which is not a known kind, so both count as invoices
    // beside INV-2026-001.
    const QStringList invoices{QStringLiteral("X-2"), QStringLiteral("X-1"), QStringLiteral("INV-2026-001")};
    QCOMPARE(listed(QString()), invoices);
    QCOMPARE(listed(QStringLiteral("?type=invoice")), invoices);
    // An unknown kind in the query falls back to the invoice list; it is neither an error nor an
    // empty result.
    QCOMPARE(listed(QStringLiteral("?type=unknown")), invoices);
    QCOMPARE(listed(QStringLiteral("?type=quotation")), (QStringList{QStringLiteral("QT-2026-002"), QStringLiteral("QT-2026-001")}));
    // The spaces around the kind are trimmed before it is matched; otherwise this would fall back
    // to the invoices.
    QCOMPARE(listed(QStringLiteral("?type=%20kacha%20")), QStringList{QStringLiteral("KB-2026-001")});
    QCOMPARE(listed(QStringLiteral("?type=barcode")), QStringList{QStringLiteral("BINV-2026-001")});
    // A known kind without documents gives an empty list, unlike the fallback for an unknown one.
    QCOMPARE(listed(QStringLiteral("?type=receipt")), QStringList());

    const Reply latestQt = api.get(QStringLiteral("/api/invoices/latest?type=quotation"), me.token);
    // X-2 is the newest document of the account, so this holds only if "latest" filters by kind
    // before it picks.
    QCOMPARE(latestQt.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("QT-2026-002"));
    const Reply noReceipt = api.get(QStringLiteral("/api/invoices/latest?type=receipt"), me.token);
    QCOMPARE(noReceipt.status, 404);
    QCOMPARE(noReceipt.message(), QStringLiteral("Invoice not found"));

    // A saved document that changes its kind moves to the other list: the number is its identity.
    QCOMPARE(api.put(path(QStringLiteral("QT-2026-001")), body(document(QStringLiteral("QT-2026-001"), QStringLiteral("receipt"))), me.token).status, 200);
    // The receipt list was empty above, so its one entry is the moved document, and the quotation
    // list must have lost it.
    QCOMPARE(listed(QStringLiteral("?type=receipt")), QStringList{QStringLiteral("QT-2026-001")});
    QCOMPARE(listed(QStringLiteral("?type=quotation")), QStringList{QStringLiteral("QT-2026-002")});
}

void InvoicesTest::numbersInPaths_data()
{
    // Each row is a number that would be misread somewhere on the way if it were not encoded,
    // decoded and routed correctly.
    QTest::addColumn<QString>("number");
    QTest::newRow("slash") << QStringLiteral("INV/7");
    QTest::newRow("two slashes") << QStringLiteral("2026/04/INV-1");
    // Unencoded, "#" would start a fragment and "?" a query, and a bare "%" would look like the
    // start of an escape.
    QTest::newRow("space, hash, question mark, percent") << QStringLiteral("Bill #12 ?a=1 100%");
    // Sent as "%2B". It must not come back as a space, which is what "+" means in form encoding.
    QTest::newRow("plus stays a plus") << QStringLiteral("KB+1");
    QTest::newRow("non-ASCII") << QStringLiteral("बिल-२०२६-१");
    // Begins with the word of the /api/invoices/latest route, but has to be taken as a number.
    QTest::newRow("word latest inside") << QStringLiteral("latest-1");
}

// Numbers travel percent-encoded and come back decoded, each its own document.
void InvoicesTest::numbersInPaths()
{
    QFETCH(QString, number);
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    // A kacha bill: tax invoice numbers are letters, digits, "-" and "/" only.
    const QJsonObject doc = document(number, QStringLiteral("kacha"));
    const Reply saved = api.put(path(number), body(doc), me.token);
    QCOMPARE(saved.status, 200);
    QCOMPARE(saved.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("invoiceNumber")).toString(), number);
    const Reply read = api.get(path(number), me.token);
    QCOMPARE(read.status, 200);
    QCOMPARE(read.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject(), doc);
    QCOMPARE(numbers(api.get(QStringLiteral("/api/invoices?type=kacha"), me.token)), QStringList{number});
    // A neighbouring number is another document.
    QCOMPARE(api.get(path(number + QLatin1Char('x')), me.token).status, 404);
}

// Another account sees none of the owner's documents, and saving the same number makes its own.
void InvoicesTest::accountsKeptApart()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const TwoAccounts two = registerTwoAccounts(api);
    QVERIFY2(two.ok(), qPrintable(two.error()));

    const QString number = QStringLiteral("INV-2026-001");
    QCOMPARE(api.put(path(number), body(document(number)), two.a.token).status, 200);
    // Kept as the reference: after the second account has saved the same number, the first
    // account's reply must still equal this one.
    const Reply before = api.get(path(number), two.a.token);
    QCOMPARE(before.status, 200);

    const Reply peek = api.get(path(number), two.b.token);
    // The same status and message as for a number that does not exist, so the reply does not
    // reveal that another account uses it.
    QCOMPARE(peek.status, 404);
    QCOMPARE(peek.message(), QStringLiteral("Invoice not found"));
    QCOMPARE(api.get(QStringLiteral("/api/invoices/latest"), two.b.token).status, 404);
    QCOMPARE(numbers(api.get(QStringLiteral("/api/invoices"), two.b.token)), QStringList());

    const QJsonObject theirs = document(number, QStringLiteral("invoice"), QStringLiteral("Other Shop"));
    const Reply own = api.put(path(number), body(theirs), two.b.token);
    QCOMPARE(own.status, 200);
    QCOMPARE(own.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("clientName")).toString(), QStringLiteral("Other Shop"));

    // Compares the complete reply, so the other account's save may not have touched even
    // updatedAt.
    QCOMPARE(api.get(path(number), two.a.token).json, before.json);
    const QJsonArray aList = api.get(QStringLiteral("/api/invoices"), two.a.token).object().value(QStringLiteral("invoices")).toArray();
    QCOMPARE(aList.size(), 1);
    QCOMPARE(aList[0].toObject(), before.object().value(QStringLiteral("invoice")).toObject());
    const Reply bRead = api.get(path(number), two.b.token);
    QCOMPARE(bRead.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject(), theirs);
}

void InvoicesTest::refusedBodies_data()
{
    // Raw bytes instead of a QJsonObject, because some rows are not JSON or not an object.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("number");
    QTest::newRow("no payload") << QByteArray(R"({"invoice": {"number": "INV-1"}})") << QStringLiteral("INV-1");
    QTest::newRow("payload null") << QByteArray(R"({"payload": null})") << QStringLiteral("INV-1");
    // The text holds valid JSON, but a payload has to be an object itself; it is not parsed out of
    // a string.
    QTest::newRow("payload text") << QByteArray(R"({"payload": "{\"items\": []}"})") << QStringLiteral("INV-1");
    QTest::newRow("payload list") << QByteArray(R"({"payload": [1, 2]})") << QStringLiteral("INV-1");
    QTest::newRow("body a list") << QByteArray(R"([{"payload": {}}])") << QStringLiteral("INV-1");
    QTest::newRow("malformed JSON") << QByteArray(R"({"payload": {)") << QStringLiteral("INV-1");
    QTest::newRow("empty body") << QByteArray() << QStringLiteral("INV-1");
    // The only row with an acceptable body, so the refusal comes from the number, two spaces that
    // travel as "%20%20".
    QTest::newRow("blank number") << QByteArray(R"({"payload": {}})") << QStringLiteral("  ");
}

// A body without a document is refused with a message, and nothing is stored.
void InvoicesTest::refusedBodies()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, number);
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    // Sends the bytes as they are; body() and put() start from a JSON object and could not produce
    // these requests.
    const Reply r = api.send(QStringLiteral("PUT"), path(number), raw, me.token);
    QCOMPARE(r.status, 400);
    QVERIFY2(!r.message().isEmpty(), qPrintable(r.describe()));
    // Checks the effect as well as the status: the account had no documents before the request and
    // must have none after it.
    QCOMPARE(numbers(api.get(QStringLiteral("/api/invoices"), me.token)), QStringList());
}

// Writers race on one number while a reader lists: every record seen is whole (its figures belong to
// its payload), and afterwards one record holds one writer's document.
void InvoicesTest::concurrentSavesOfOneNumber()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    const QString number = QStringLiteral("INV-2026-042");
    constexpr int kWriters = 6;
    constexpr int kRounds = 8;
    // Writer w's document: client "Writer w", one line of w × 100 at 0 % so that total = w × 100 − 0.
    auto version = [&](int w, int round) {
        // For writer 3 the first line costs 300 and the other 19 cost 0, so the total is 300 and
        // identifies the writer.
        QJsonObject doc = document(number, QStringLiteral("invoice"), QStringLiteral("Writer %1").arg(w));
        // Replaces the default payment group: with its 400 discount, writers 1 to 4 would all come
        // out at 0 and their totals could not be told apart. The lines have no tax rate of their
        // own and use this 0 %.
        doc.insert(QStringLiteral("payment"), json(R"({"taxRate": 0, "discount": 0})"));
        doc.insert(QStringLiteral("notes"), QStringLiteral("writer %1 round %2").arg(w).arg(round));
        QJsonArray items;
        for (int i = 0; i < 20; ++i)
            items.append(QJsonObject{{QStringLiteral("productName"), QStringLiteral("W%1 line %2").arg(w).arg(i)},
                                     {QStringLiteral("quantity"), 1},
                                     {QStringLiteral("rate"), i == 0 ? w * 100 : 0}});
        doc.insert(QStringLiteral("items"), items);
        return doc;
    };
    // Whole when client, notes, lines and total all name the same writer.
    auto wholeProblem = [](const QJsonObject& rec) -> QString {
        const QJsonObject p = rec.value(QStringLiteral("payload")).toObject();
        const QString client = rec.value(QStringLiteral("clientName")).toString();
        // "Writer " is 7 characters, so "Writer 3" gives 3. Any other name gives 0 or a number
        // that the comparisons below reject, as no writer is numbered 0.
        const int w = client.mid(7).toInt();
        // The client name and total come from the record, the rest from its payload, so a record
        // mixing two saves shows up as a mismatch. The last line's name and the count of 20 also
        // catch a shortened item list.
        const bool ok = client == p.value(QStringLiteral("client")).toObject().value(QStringLiteral("name")).toString()
            && p.value(QStringLiteral("notes")).toString().startsWith(QStringLiteral("writer %1 ").arg(w))
            && p.value(QStringLiteral("items")).toArray().size() == 20
            && p.value(QStringLiteral("items")).toArray().last().toObject().value(QStringLiteral("productName")).toString() == QStringLiteral("W%1 line 19").arg(w)
            && rec.value(QStringLiteral("total")).toDouble() == w * 100.0;
        // An empty string means no problem; otherwise the start of the record is returned for the
        // failure message.
        return ok ? QString() : QString::fromUtf8(QJsonDocument(rec).toJson(QJsonDocument::Compact)).left(400);
    };

    // Guards problems, which all the threads append to. They collect texts instead of using
    // QCOMPARE, which on failure only returns from the function it stands in, here the thread's
    // lambda. The main thread reads the list after the joins, without the lock.
    std::mutex mutex;
    QStringList problems;
    std::atomic<bool> writing{true};
    std::vector<std::thread> writers;
    for (int w = 1; w <= kWriters; ++w) {
        // w is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before these locals end.
        writers.emplace_back([&, w] {
            // Each thread has its own client; only the base URL, the token and the result
            // variables are shared.
            ApiClient mine(svc.baseUrl());
            for (int round = 0; round < kRounds; ++round) {
                const Reply r = mine.put(path(number), body(version(w, round)), me.token);
                // The writer is worked out from the record returned, so this asks for a consistent
                // record, not necessarily the one this thread has just sent.
                const QString problem = r.status != 200 ? r.describe() : wholeProblem(r.object().value(QStringLiteral("invoice")).toObject());
                if (!problem.isEmpty()) {
                    std::lock_guard lock(mutex);
                    problems << QStringLiteral("save: ") + problem;
                }
            }
        });
    }
    std::thread reader([&] {
        ApiClient mine(svc.baseUrl());
        int reads = 0;
        // The second condition ensures at least one read even if the writers finish before this
        // thread gets going.
        while (writing || reads == 0) {
            const Reply r = mine.get(QStringLiteral("/api/invoices"), me.token);
            const QJsonArray list = r.object().value(QStringLiteral("invoices")).toArray();
            // More than one record means that two saves both created the number. An empty list is
            // accepted, since the reader may come before the first save.
            QString problem = r.status != 200 ? r.describe() : list.size() > 1 ? QStringLiteral("%1 records").arg(list.size()) : QString();
            if (problem.isEmpty() && !list.isEmpty())
                problem = wholeProblem(list[0].toObject());
            if (!problem.isEmpty()) {
                std::lock_guard lock(mutex);
                problems << QStringLiteral("list: ") + problem;
            }
            ++reads;
        }
    });
    // The writers are joined before the flag is cleared, so the reader keeps listing during the
    // whole race. No check that can return may stand between starting the threads and the last
    // join: destroying a joinable std::thread ends the process.
    for (auto& t : writers)
        t.join();
    writing = false;
    reader.join();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join(QLatin1Char('\n'))));

    const QJsonArray list = api.get(QStringLiteral("/api/invoices"), me.token).object().value(QStringLiteral("invoices")).toArray();
    QCOMPARE(list.size(), 1);
    QVERIFY(wholeProblem(list[0].toObject()).isEmpty());
    // "writer 3 round 7" split at spaces gives "round 7" from field 2 on. A writer saves its
    // rounds one after another, so whichever writer's document remains, it must be from round 7:
    // an earlier one would have been replaced by that writer's own next save.
    QCOMPARE(list[0].toObject().value(QStringLiteral("payload")).toObject().value(QStringLiteral("notes")).toString().section(QLatin1Char(' '), 2),
             QStringLiteral("round %1").arg(kRounds - 1));
}

// Runs the tests with a QCoreApplication, without a GUI. The .moc include is needed because the
// Q_OBJECT class is declared in a .cpp file. The tests defined below are still part of the run,
// since their slots are declared in the class.
QTEST_GUILESS_MAIN(InvoicesTest)
#include "tst_invoices.moc"

void InvoicesTest::gstChecks_data()
{
    // "message" is a fragment to be found in the reply's message, not the full text.
    // "invoiceExtra" holds fields to merge into the invoice group.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("client");
    QTest::addColumn<QString>("placeOfSupply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonObject>("invoiceExtra");
    const QJsonObject none;
    // "INV/2026-27/0001" has exactly 16 characters, the longest number accepted. The GSTIN is in
    // lower case with spaces around it and must pass all the same.
    QTest::newRow("valid GSTIN, 16-character number") << "INV/2026-27/0001" << "invoice"
        << json(R"({"name": "Bengaluru Mart", "gstin": " 29aagcb7383j1z4 "})") << "29" << 200 << "" << none;
    // Differs from the valid GSTIN above in the last character only, 5 instead of 4, so length and
    // form are right and just the check digit fails.
    QTest::newRow("GSTIN check digit") << "INV-1" << "invoice" << json(R"({"gstin": "29AAGCB7383J1Z5"})") << "" << 422 << "check digit" << none;
    QTest::newRow("GSTIN too short") << "INV-2" << "invoice" << json(R"({"gstin": "29AAGCB7383"})") << "" << 422 << "15 characters" << none;
    QTest::newRow("unknown place of supply") << "INV-3" << "invoice" << none << "55" << 422 << "place of supply" << none;
    // One character over the limit: 17 with nothing but allowed characters, so the length alone is
    // the reason.
    QTest::newRow("17 characters") << "INV-2026-27-00001" << "invoice" << none << "" << 422 << "16 characters" << none;
    // Only 10 characters, refused for the space and the "#". The kind is "barcode", so the number
    // rule covers more than the "invoice" kind.
    QTest::newRow("other characters") << "INV 2026#1" << "barcode" << none << "" << 422 << "16 characters" << none;
    const QJsonObject abroad = json(R"({"name": "Gulf Imports LLC", "address": "Deira, Dubai"})");
    // The export type is given in lower case and is accepted.
    QTest::newRow("export under bond") << "EXP-1" << "invoice" << abroad << "" << 200 << ""
        << json(R"({"exportType": "wopay", "shippingBillNumber": "4403921", "shippingBillDate": "2027-01-02", "portCode": "INNSA1"})");
    QTest::newRow("export of another kind") << "EXP-2" << "invoice" << abroad << "" << 422 << "WPAY" << json(R"({"exportType": "SEZ"})");
    // The GSTIN is the valid one from above, so the refusal is about combining it with an export.
    QTest::newRow("export to a buyer with a GSTIN") << "EXP-3" << "invoice" << json(R"({"gstin": "29AAGCB7383J1Z4"})") << "" << 422 << "outside India"
        << json(R"({"exportType": "WPAY"})");
    QTest::newRow("export, port code") << "EXP-4" << "invoice" << abroad << "" << 422 << "port code" << json(R"({"exportType": "WPAY", "portCode": "IN NSA"})");
    // Well formed, but 30 February does not exist: the date is checked against the calendar, not
    // just its pattern.
    QTest::newRow("export, shipping bill date") << "EXP-5" << "invoice" << abroad << "" << 422 << "shipping bill date"
        << json(R"({"exportType": "WPAY", "shippingBillDate": "2027-02-30"})");
    // 24 characters with spaces and a full stop, which would fail both number checks on a tax
    // invoice.
    QTest::newRow("kacha bills are free") << "Kacha bill no. 2026/0001" << "kacha" << none << "" << 200 << "" << none;
}

// A tax invoice's buyer GSTIN, place of supply and number are checked; other kinds keep any number.
void InvoicesTest::gstChecks()
{
    QFETCH(QString, number);
    QFETCH(QString, kind);
    QFETCH(QJsonObject, client);
    QFETCH(QString, placeOfSupply);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QJsonObject, invoiceExtra);
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    QJsonObject doc = document(number, kind);
    // Replaces the whole client group, so nothing of the default client, such as its name or
    // address, is left to influence the row.
    doc.insert(QStringLiteral("client"), client);
    QJsonObject invoice = doc.value(QStringLiteral("invoice")).toObject();
    invoice.insert(QStringLiteral("placeOfSupply"), placeOfSupply);
    // Merged after the place of supply, so a row that named that key here would override its own
    // column.
    for (auto it = invoiceExtra.begin(); it != invoiceExtra.end(); ++it)
        invoice.insert(it.key(), it.value());
    doc.insert(QStringLiteral("invoice"), invoice);
    const Reply saved = api.put(path(number), body(doc), me.token);
    QCOMPARE(saved.status, status);
    QVERIFY2(saved.object().value(QStringLiteral("message")).toString().contains(message), qPrintable(saved.body));
}

// The stored total is what the PDF prints as payable: IGST across States, tax backed out of
// tax-inclusive prices, whole rupees.
void InvoicesTest::totalIsThePrintedPayable()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");

    QJsonObject doc = document(QStringLiteral("INV-2026-010"));
    // This GSTIN starts with State code 27 and the buyer's with 29. The differing codes make it a
    // sale across States, taxed with IGST.
    doc.insert(QStringLiteral("company"), json(R"({"name": "Pune Traders", "gstin": "27AAPFU0939F1ZV"})"));
    doc.insert(QStringLiteral("client"), json(R"({"name": "Bengaluru Mart", "gstin": "29AAGCB7383J1Z4"})"));
    doc.insert(QStringLiteral("payment"), json(R"({"taxRate": 18, "discount": 0})"));
    // The rice line comes to 2 × 450 = 900 with its 5 % already inside. Adding the tax on top
    // would make it 945 and the total 9,250 instead of 9,205.
    doc.insert(QStringLiteral("items"), QJsonArray{json(R"({"productName": "Rice 25 kg", "quantity": 2, "rate": 450, "taxRate": 5, "taxInclusive": true})"),
                                                   json(R"({"productName": "Oil", "quantity": 1, "rate": 7038.44, "taxRate": 18})")});
    const Reply saved = api.put(path(QStringLiteral("INV-2026-010")), body(doc), me.token);
    QCOMPARE(saved.status, 200);
    // 900.00 with its tax inside, and 7,038.44 + IGST 1,266.92: 9,205.36 payable as 9,205.
    QCOMPARE(saved.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("total")).toDouble(), 9205.0);
    const Reply list = api.get(QStringLiteral("/api/invoices"), me.token);
    // The list must show the same rounded figure as the save reply; the account has one document,
    // so the first entry is this one.
    QCOMPARE(list.object().value(QStringLiteral("invoices")).toArray().first().toObject().value(QStringLiteral("total")).toDouble(), 9205.0);
}
