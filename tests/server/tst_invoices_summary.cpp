// The register's summary list and the images kept once per account: the summary holds only what a
// row reads whatever the lines and images; whole documents read back exactly as saved.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Encodes the number so that characters with a meaning in a URL cannot split or end the path.
QString path(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }

// Builds a data URL whose body is kb * 1024 copies of one letter, so image(100, 'A') has 102400
// characters after the prefix. The same arguments give the same text, and another letter gives a
// different image.
QString image(int kb, char fill) { return QStringLiteral("data:image/png;base64,") + QString(kb * 1024, QLatin1Char(fill)); }

// A document of `lines` lines; with images, a logo and a signature of the given sizes.
QJsonObject document(const QString& number, int lines, const QString& logo, const QString& signature)
{
    // Every line is one piece at 500, and tax and discount are 0, so the total is 500 times the
    // number of lines.
    QJsonArray items;
    for (int i = 0; i < lines; ++i)
        items.append(QJsonObject{{QStringLiteral("productName"), QStringLiteral("Cotton kurta %1").arg(i)},
                                 {QStringLiteral("description"), QStringLiteral("Hand block print, serial KRT-%1").arg(i)},
                                 {QStringLiteral("quantity"), 1}, {QStringLiteral("rate"), 500}});
    return QJsonObject{
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sharma Textiles")}, {QStringLiteral("logoUrl"), logo}}},
        {QStringLiteral("documentType"), QStringLiteral("invoice")},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gupta Stores")}, {QStringLiteral("email"), QStringLiteral("gupta@example.in")},
                                               {QStringLiteral("phone"), QStringLiteral("98300 11111")}, {QStringLiteral("address"), QStringLiteral("Howrah")}}},
        {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                {QStringLiteral("dueDate"), QStringLiteral("2026-05-04")}, {QStringLiteral("status"), QStringLiteral("Sent")}}},
        {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}, {QStringLiteral("discount"), 0}, {QStringLiteral("upiId"), QStringLiteral("sharma@hdfcbank")},
                                                {QStringLiteral("bankName"), QStringLiteral("HDFC Bank")}, {QStringLiteral("accountNumber"), QStringLiteral("50100234567890")}}},
        {QStringLiteral("signature"), QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("R. Sharma")}, {QStringLiteral("imageData"), signature}}},
        {QStringLiteral("notes"), QStringLiteral("Goods once sold will not be taken back.")},
        {QStringLiteral("items"), items},
    };
}

// Takes the path from the number inside the document, so the two cannot differ. Saving a document
// whose number was used before replaces the earlier one.
Reply save(ApiClient& api, const QString& token, const QJsonObject& doc)
{
    return api.put(path(doc.value(QStringLiteral("invoice")).toObject().value(QStringLiteral("number")).toString()), {{QStringLiteral("payload"), doc}}, token);
}

// Returns the first column of the first row. The result is dereferenced unchecked, so the
// statement has to yield a row, as COUNT and SUM without GROUP BY do even on an empty table.
qint64 count(TestService& svc, const QString& statement)
{
    const auto db = svc.openDatabase();
    qv::server::db::Sql sql(*db);
    return sql.one(statement)->first().toLongLong();
}

} // namespace

// Each test runs against a fresh service, which the row counts over whole tables in the last test
// depend on.
class InvoiceSummaryTest : public QObject {
    Q_OBJECT

private slots:
    void summaryRecords();
    void wholeDocumentsReadBackAsSaved();
    void sharedLogoStoredOnce();
};

// Each summary record holds the record fields and a payload of the row's fields only; its size is
// the same for one line without images and for 60 lines with a 100 KB logo and a 30 KB signature.
void InvoiceSummaryTest::summaryRecords()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QJsonObject big = document(QStringLiteral("INV-2026-002"), 60, image(100, 'A'), image(30, 'B'));
    // Only the big document has an e-way bill, so the two summary records differ in that block as
    // well.
    const QJsonObject eway{{QStringLiteral("ewayBillNumber"), QStringLiteral("331000123456")}, {QStringLiteral("status"), QStringLiteral("generated")}};
    big.insert(QStringLiteral("ewayBill"), eway);
    // The small document is saved first, so the big one is the newest and comes first in the list.
    QCOMPARE(save(api, me.token, document(QStringLiteral("INV-2026-001"), 1, QString(), QString())).status, 200);
    QCOMPARE(save(api, me.token, big).status, 200);

    const Reply list = api.get(QStringLiteral("/api/invoices?type=invoice&view=summary"), me.token);
    QCOMPARE(list.status, 200);
    const QJsonArray records = list.object().value(QStringLiteral("invoices")).toArray();
    QCOMPARE(records.size(), 2);
    const QJsonObject rec = records[0].toObject();
    QCOMPARE(rec.value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("INV-2026-002"));
    // 60 lines at 500 make 30000, so the total is right although the record carries no lines.
    QCOMPARE(rec.value(QStringLiteral("total")).toDouble(), 30000.0);
    QCOMPARE(rec.value(QStringLiteral("status")).toString(), QStringLiteral("Sent"));
    QCOMPARE(rec.value(QStringLiteral("clientName")).toString(), QStringLiteral("Gupta Stores"));
    // The record fields read the same as the whole record's.
    QJsonObject whole = api.get(path(QStringLiteral("INV-2026-002")), me.token).object().value(QStringLiteral("invoice")).toObject();
    // The payload is the one field meant to differ between the two forms, so it is taken out
    // before the rest is compared.
    whole.remove(QStringLiteral("payload"));
    for (auto it = whole.constBegin(); it != whole.constEnd(); ++it)
        QVERIFY2(rec.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(": ") + rec.value(it.key()).toVariant().toString()));
    // The loop proves that the fields of the whole record are in the summary with equal values.
    // The size proves the reverse: beyond those fields there is the payload and nothing else.
    QCOMPARE(rec.size(), whole.size() + 1);
    // The exact payload of a row. Lines, images, notes, address and account number must be absent,
    // and so must the client's name, which the record already gives as clientName.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "documentType": "invoice",
        "client": {"email": "gupta@example.in", "phone": "98300 11111"},
        "invoice": {"issueDate": "2026-04-20"},
        "payment": {"upiId": "sharma@hdfcbank", "bankName": "HDFC Bank"},
        "ewayBill": {"ewayBillNumber": "331000123456", "status": "generated"}})").object();
    QCOMPARE(rec.value(QStringLiteral("payload")).toObject(), expected);

    // Measures a record as compact JSON, in bytes.
    const auto size = [](const QJsonValue& v) { return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).size(); };
    // The limits allow for the e-way bill block in the first record. The signature alone has over
    // 30000 characters, so an image that slipped in would break them at once.
    QVERIFY2(size(records[0]) < 700 && size(records[1]) < 600, qPrintable(QStringLiteral("%1 / %2 bytes").arg(size(records[0])).arg(size(records[1]))));

    // An edit shows in the summary; the plain list still carries whole documents.
    big.insert(QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Rao & Sons")}});
    // The new client block has a name and nothing more, so the email and phone saved before must
    // vanish from the summary instead of lingering.
    QCOMPARE(save(api, me.token, big).status, 200);
    // The edited document is still first, and here the list is asked for without a type.
    const QJsonObject edited = api.get(QStringLiteral("/api/invoices?view=summary"), me.token).object().value(QStringLiteral("invoices")).toArray()[0].toObject();
    QCOMPARE(edited.value(QStringLiteral("payload")).toObject().value(QStringLiteral("client")).toObject(), QJsonObject());
    QCOMPARE(edited.value(QStringLiteral("clientName")).toString(), QStringLiteral("Rao & Sons"));
    // Compares the complete document, with its 60 lines and both images, with what was last saved.
    QCOMPARE(api.get(QStringLiteral("/api/invoices"), me.token).object().value(QStringLiteral("invoices")).toArray()[0].toObject().value(QStringLiteral("payload")).toObject(), big);

    // The newest N, saying whether older ones were left out; a limit out of bounds is refused.
    const auto limited = [&](const QString& limit) { return api.get(QStringLiteral("/api/invoices?view=summary&limit=") + limit, me.token); };
    // One of two documents fits, so "more" is true.
    const QJsonObject one = limited(QStringLiteral("1")).object();
    QCOMPARE(one.value(QStringLiteral("invoices")).toArray().size(), 1);
    QCOMPARE(one.value(QStringLiteral("invoices")).toArray()[0].toObject().value(QStringLiteral("invoiceNumber")).toString(), QStringLiteral("INV-2026-002"));
    QCOMPARE(one.value(QStringLiteral("more")).toBool(), true);
    // With a limit of 2 both documents fit exactly. A full page alone must not set "more"; there
    // has to be an older document left out.
    const QJsonObject both = limited(QStringLiteral("2")).object();
    QCOMPARE(both.value(QStringLiteral("invoices")).toArray().size(), 2);
    QCOMPARE(both.value(QStringLiteral("more")).toBool(), false);
    // Zero, a negative number and 10001 are out of bounds. The last two are not plain whole
    // numbers, and 1e3 is refused although it could be read as 1000.
    for (const char* bad : {"0", "10001", "-1", "x", "1e3"})
        QCOMPARE(limited(QLatin1String(bad)).status, 400);
}

// Logo and signature come back in GET, latest and the plain list exactly as sent, including
// slots that hold no data URL and documents whose images changed.
void InvoiceSummaryTest::wholeDocumentsReadBackAsSaved()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    // The logo is an ordinary web address and the signature image is null. Neither is a data URL,
    // so both must come back untouched, the null as null and not as an empty text.
    QJsonObject odd = document(QStringLiteral("INV-3"), 2, QStringLiteral("https://example.in/logo.png"), QString());
    odd.insert(QStringLiteral("signature"), QJsonObject{{QStringLiteral("imageData"), QJsonValue::Null}});
    // The order of saving matters for the checks below. The second document reuses the first one's
    // images in the other slots, so an image cannot be tied to the slot it first came in. The last
    // replaces INV-1 with a new logo but the old signature.
    const std::vector<QJsonObject> docs{
        document(QStringLiteral("INV-1"), 3, image(100, 'A'), image(30, 'B')),
        document(QStringLiteral("INV-2"), 3, image(30, 'B'), image(100, 'A')), // the same images, swapped
        odd,
        document(QStringLiteral("INV-1"), 4, image(5, 'C'), image(30, 'B')), // INV-1 with a new logo
    };
    for (const QJsonObject& doc : docs)
        QCOMPARE(save(api, me.token, doc).status, 200);

    // Reads one document back by number and returns its payload alone.
    const auto payloadOf = [&](const QString& number) {
        return api.get(path(number), me.token).object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject();
    };
    // INV-1 was saved twice, so the second version, docs[3], is the one expected.
    QCOMPARE(payloadOf(QStringLiteral("INV-1")), docs[3]);
    QCOMPARE(payloadOf(QStringLiteral("INV-2")), docs[1]);
    QCOMPARE(payloadOf(QStringLiteral("INV-3")), docs[2]);
    // INV-3 is the latest although INV-1 was saved after it: saving a document again does not move
    // it to the front. The list below keeps the same order.
    QCOMPARE(api.get(QStringLiteral("/api/invoices/latest"), me.token).object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject(), docs[2]);
    const QJsonArray list = api.get(QStringLiteral("/api/invoices"), me.token).object().value(QStringLiteral("invoices")).toArray();
    // Four saves, but three documents.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].toObject().value(QStringLiteral("payload")).toObject(), docs[2]);
    QCOMPARE(list[1].toObject().value(QStringLiteral("payload")).toObject(), docs[1]);
    QCOMPARE(list[2].toObject().value(QStringLiteral("payload")).toObject(), docs[3]);
}

// 200 documents with one 100 KB logo: the logo is stored once, and the documents stay small.
void InvoiceSummaryTest::sharedLogoStoredOnce()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    const TwoAccounts two = registerTwoAccounts(api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    const QString logo = image(100, 'L');
    // Each document has its own number and an empty signature, so the logo is the one image there
    // is to store.
    for (int i = 1; i <= 200; ++i)
        QCOMPARE(save(api, two.a.token, document(QStringLiteral("INV-%1").arg(i), 2, logo, QString())).status, 200);
    // The count covers the whole table, so the empty signatures must not have left rows either.
    QCOMPARE(count(svc, QStringLiteral("SELECT COUNT(*) FROM document_images")), qint64(1));
    // Allows 2000 characters a document on average, 400000 together. With the logo kept inside
    // each payload the sum would exceed 20 million.
    QVERIFY(count(svc, QStringLiteral("SELECT SUM(LENGTH(payload)) FROM invoices")) < 200 * 2000);

    // Another account's copy of the same logo is its own: it never reads the first account's row.
    QCOMPARE(save(api, two.b.token, document(QStringLiteral("INV-1"), 2, logo, QString())).status, 200);
    // One row for each account, although the two texts are equal.
    QCOMPARE(count(svc, QStringLiteral("SELECT COUNT(*) FROM document_images")), qint64(2));
    const QString read = api.get(path(QStringLiteral("INV-1")), two.b.token).object().value(QStringLiteral("invoice")).toObject()
                             .value(QStringLiteral("payload")).toObject().value(QStringLiteral("company")).toObject().value(QStringLiteral("logoUrl")).toString();
    // The second account gets the full logo back from its own row.
    QCOMPARE(read, logo);
}

// No GUI is needed, so a QCoreApplication is enough to run the tests.
QTEST_GUILESS_MAIN(InvoiceSummaryTest)
#include "tst_invoices_summary.moc"
