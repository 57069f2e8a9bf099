// E-way bills through a GSP (a fake one on 127.0.0.1): connecting, generating with the portal's
// request, the provider's refusal and silence, expiry, cancelling at the portal, re-saves that keep
// the bill, and other accounts.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeGsp.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

const QString kPassword = QStringLiteral("Gsp#Secret-9d1");

// Percent-encodes the number so it stays one path segment: "INV/26/7" becomes "INV%2F26%2F7". Left
// as they are, its slashes would split the path, and the route would see a different address.
QString docPath(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }
// Encodes the number as docPath does, so the document that was put and the one a bill is generated
// for are addressed by the same text.
QString generatePath(const QString& number)
{
    return QStringLiteral("/api/eway-bills/") + QString::fromLatin1(QUrl::toPercentEncoding(number)) + QStringLiteral("/generate");
}

QString cancelPath(const QString& number)
{
    return QStringLiteral("/api/eway-bills/") + QString::fromLatin1(QUrl::toPercentEncoding(number)) + QStringLiteral("/cancel");
}

QJsonObject connectForm(const QString& baseUrl)
{
    return QJsonObject{{QStringLiteral("provider"), QStringLiteral("cleartax")}, {QStringLiteral("baseUrl"), baseUrl},
                       {QStringLiteral("generatePath"), FakeGsp::path()}, {QStringLiteral("cancelPath"), FakeGsp::cancelPath()},
                       {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1ZW")},
                       {QStringLiteral("username"), QStringLiteral("shop_api")}, {QStringLiteral("password"), kPassword}};
}

QJsonObject cancelForm(int reason, const QString& remark)
{
    return QJsonObject{{QStringLiteral("reasonCode"), reason}, {QStringLiteral("remark"), remark}};
}

// Two taxed lines at 18% (one without HSN), a 100-rupee discount, parties with pincodes.
QJsonObject document(const QString& number)
{
    auto line = [](const char* name, const char* hsn, double qty, double rate) {
        return QJsonObject{{QStringLiteral("productName"), QLatin1String(name)}, {QStringLiteral("hsnSac"), QLatin1String(hsn)},
                           {QStringLiteral("unit"), QStringLiteral("pcs")}, {QStringLiteral("quantity"), qty},
                           {QStringLiteral("rate"), rate}, {QStringLiteral("taxRate"), QJsonValue()}};
    };
    return QJsonObject{
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Zerozad Traders")},
                                                {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1ZW")},
                                                {QStringLiteral("address"), QStringLiteral("12 MG Road, Bengaluru, 560001")}}},
        {QStringLiteral("documentType"), QStringLiteral("invoice")},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Acme Ventures")},
                                               {QStringLiteral("address"), QStringLiteral("4 Park Street, Mysuru, Karnataka 570001")}}},
        {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                {QStringLiteral("status"), QStringLiteral("Sent")}}},
        {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 18}, {QStringLiteral("discount"), 100}}},
        {QStringLiteral("items"), QJsonArray{line("Steel rack", "9403", 2, 1500), line("Bolts", "", 10, 20)}},
    };
}

// The values are what a user picks or types, not portal codes: the vehicle number is in lower case
// with spaces, the sub-supply and transaction types are words, and the date is ISO.
// generatesWithThePortalRequest checks how each of these is translated, so tidying them up here
// would weaken that test.
QJsonObject details()
{
    return QJsonObject{{QStringLiteral("transporterName"), QStringLiteral("Speed Logistics")}, {QStringLiteral("transporterId"), QStringLiteral("")},
                       {QStringLiteral("vehicleNumber"), QStringLiteral("ka01 ab 1234")}, {QStringLiteral("distanceKm"), 140},
                       {QStringLiteral("supplyType"), QStringLiteral("O")}, {QStringLiteral("transportMode"), QStringLiteral("1")},
                       {QStringLiteral("subSupplyType"), QStringLiteral("Supply")}, {QStringLiteral("transactionType"), QStringLiteral("Combination of 2 and 3")},
                       {QStringLiteral("vehicleType"), QStringLiteral("Regular")}, {QStringLiteral("transporterDocNo"), QStringLiteral("LR-77")},
                       {QStringLiteral("transporterDocDate"), QStringLiteral("2026-04-21")},
                       {QStringLiteral("dispatchFrom"), QStringLiteral("12 MG Road, Bengaluru, 560001")},
                       {QStringLiteral("shippingTo"), QStringLiteral("4 Park Street, Mysuru, Karnataka 570001")}};
}

// The summary list's ewayBill of a number, or an empty object.
QJsonObject listedEway(ApiClient& api, const QString& token, const QString& number)
{
    // Reads through the summary view rather than the document itself, so callers also check that
    // the list carries the bill.
    const Reply list = api.get(QStringLiteral("/api/invoices?type=invoice&view=summary"), token);
    for (const QJsonValue& v : list.object().value(QStringLiteral("invoices")).toArray()) {
        if (v.toObject().value(QStringLiteral("invoiceNumber")).toString() == number)
            return v.toObject().value(QStringLiteral("payload")).toObject().value(QStringLiteral("ewayBill")).toObject();
    }
    // Reached when the number is not listed. A listed document without a bill gives an empty
    // object too, so tests that expect emptiness first check that the document was saved with
    // status 200.
    return {};
}

// The fake provider is declared first, so it exists before the service and is destroyed after it.
// The service therefore never outlives the provider it may still be calling.
struct Setup {
    FakeGsp gsp;
    TestService svc;
};

} // namespace

class EwayBillsTest : public QObject {
    Q_OBJECT

private slots:
    void connectChecksEachField_data();
    void connectChecksEachField();
    void connectKeepsThePasswordSealed();
    void generatesWithThePortalRequest();
    void interStateRequest();
    void providerFailuresStoreNothing_data();
    void providerFailuresStoreNothing();
    void refusedBeforeCalling();
    void passedValidityReadsExpired();
    void resaveKeepsTheBill();
    void cancelsAtThePortal();
    void cancelRefusals();
    void otherAccounts();
};

// Each row gives the form field to spoil, the value to put there, and the label the refusal
// message must begin with. The label is the wording shown to users, not the JSON key.
void EwayBillsTest::connectChecksEachField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("named");
    const QJsonValue missing;
    QTest::newRow("provider missing") << "provider" << missing << "Provider";
    // A provider that is filled in but not recognised is refused just like an absent one.
    QTest::newRow("provider unknown") << "provider" << QJsonValue(QStringLiteral("acme")) << "Provider";
    QTest::newRow("base URL missing") << "baseUrl" << missing << "GSP base URL";
    QTest::newRow("base URL plain http") << "baseUrl" << QJsonValue(QStringLiteral("http://gsp.example.com")) << "GSP base URL";
    QTest::newRow("generate path missing") << "generatePath" << missing << "Generate E-way Bill API path";
    QTest::newRow("path to another host") << "generatePath" << QJsonValue(QStringLiteral("@evil.example/x")) << "Generate E-way Bill API path";
    QTest::newRow("GSTIN missing") << "gstin" << missing << "GSTIN";
    // The value has 11 characters, while a GSTIN has 15.
    QTest::newRow("GSTIN malformed") << "gstin" << QJsonValue(QStringLiteral("29ABCDE1234")) << "GSTIN";
    QTest::newRow("username missing") << "username" << missing << "GSP username";
    // Two spaces count as no password, so a check for an empty string alone would not satisfy this
    // row.
    QTest::newRow("password blank") << "password" << QJsonValue(QStringLiteral("  ")) << "GSP password";
}

// Each missing or unusable field is refused with 422 naming it, and nothing is stored.
void EwayBillsTest::connectChecksEachField()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, named);
    TestService svc;
    // Differs from the base URL in the form on purpose. When the status later shows this address,
    // it came from the setting and not from a form that was stored despite the refusal.
    svc.config().gspBaseUrlCleartax = QStringLiteral("https://sandbox.gsp.example/ewb");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    // Starts from a form with every field filled, so the 422 can only be due to the one field
    // changed below.
    QJsonObject form = connectForm(QStringLiteral("https://gsp.example.com"));
    if (value.isUndefined())
        form.remove(field);
    else
        form.insert(field, value);
    const Reply r = api.post(QStringLiteral("/api/eway-bills/gsp/connect"), form, me.token);
    QCOMPARE(r.status, 422);
    // The message must begin with the label, so a message that names another field first fails the
    // row.
    QVERIFY2(r.message().startsWith(named), qPrintable(r.describe()));

    // Reads the state back with a separate request: the 422 alone would not show that nothing was
    // written.
    const QJsonObject gsp = api.get(QStringLiteral("/api/eway-bills/gsp/status"), me.token).object().value(QStringLiteral("gsp")).toObject();
    QCOMPARE(gsp.value(QStringLiteral("configured")).toBool(), false);
    QCOMPARE(gsp.value(QStringLiteral("provider")).toString(), QStringLiteral("cleartax"));
    QCOMPARE(gsp.value(QStringLiteral("baseUrl")).toString(), QStringLiteral("https://sandbox.gsp.example/ewb")); // the setting
    // The list still has five entries after the refusal; after a successful connect it is empty,
    // as connectKeepsThePasswordSealed checks.
    QCOMPARE(gsp.value(QStringLiteral("missing")).toArray().toVariantList().size(), 5);
}

// The password is sealed in the database and appears in no answer and no log line.
void EwayBillsTest::connectKeepsThePasswordSealed()
{
    ServiceProcess proc;
    QString error;
    QVERIFY2(proc.start({}, &error), qPrintable(error));
    ApiClient api(proc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    const Reply connected = api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(QStringLiteral("http://127.0.0.1:9")), me.token);
    QCOMPARE(connected.status, 200);
    const QJsonObject gsp = connected.object().value(QStringLiteral("gsp")).toObject();
    QCOMPARE(gsp.value(QStringLiteral("configured")).toBool(), true);
    QCOMPARE(gsp.value(QStringLiteral("gstin")).toString(), QStringLiteral("29ABCDE1234F1ZW"));
    QCOMPARE(gsp.value(QStringLiteral("missing")).toArray().size(), 0);
    QCOMPARE(gsp.value(QStringLiteral("verified")).toBool(), false); // nothing has asked the provider yet
    QVERIFY2(connected.message().contains(QStringLiteral("saved")), qPrintable(connected.describe()));
    const Reply status = api.get(QStringLiteral("/api/eway-bills/gsp/status"), me.token);
    const Reply generated = api.post(generatePath(QStringLiteral("INV-1")), details(), me.token); // 404, no document
    QCOMPARE(generated.status, 404);
    proc.stop();
    for (const QByteArray& text : {connected.body, status.body, generated.body, proc.errorOutput().toUtf8()})
        QVERIFY2(!text.contains(kPassword.toUtf8()), text.constData());

    const qv::server::db::Location where{proc.dataDir(), {}};
    QString dbError;
    auto db = qv::server::db::Database::open(where, &dbError);
    QVERIFY2(db, qPrintable(dbError));
    qv::server::db::Sql sql(*db);
    const auto row = sql.one(QStringLiteral("SELECT password_sealed FROM gsp_settings"));
    QVERIFY(row);
    const QString sealed = row->value(QStringLiteral("password_sealed")).toString();
    QVERIFY(!sealed.isEmpty() && !sealed.contains(kPassword) && !QByteArray::fromBase64(sealed.toLatin1()).contains(kPassword.toUtf8()));
}

// The provider gets the portal's request with the credentials; the answer's number and validity are
// kept in the document with the screen's details, and the list shows them.
void EwayBillsTest::generatesWithThePortalRequest()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QCOMPARE(api.put(docPath(QStringLiteral("INV/26/7")), {{QStringLiteral("payload"), document(QStringLiteral("INV/26/7"))}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);

    const Reply r = api.post(generatePath(QStringLiteral("INV/26/7")), details(), me.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
    const FakeGsp::Call call = s.gsp.lastCall();
    QVERIFY2(call.problems.isEmpty(), qPrintable(call.problems.join(QLatin1Char('\n'))));
    QCOMPARE(call.password, kPassword);
    QCOMPARE(call.username, QStringLiteral("shop_api"));
    const QJsonObject& sent = call.body;
    const QStringList codes{sent.value(QStringLiteral("supplyType")).toString(), sent.value(QStringLiteral("subSupplyType")).toString(),
                            sent.value(QStringLiteral("docNo")).toString(), sent.value(QStringLiteral("docDate")).toString(),
                            sent.value(QStringLiteral("transMode")).toString(), sent.value(QStringLiteral("vehicleNo")).toString(),
                            sent.value(QStringLiteral("vehicleType")).toString(), sent.value(QStringLiteral("transDocDate")).toString(),
                            sent.value(QStringLiteral("toGstin")).toString(), sent.value(QStringLiteral("transDistance")).toString()};
    QCOMPARE(codes, (QStringList{"O", "1", "INV/26/7", "20/04/2026", "1", "KA01AB1234", "R", "21/04/2026", "URP", "140"}));
    QCOMPARE(sent.value(QStringLiteral("transactionType")).toInt(), 4);
    QCOMPARE(sent.value(QStringLiteral("fromPincode")).toInt(), 560001);
    QCOMPARE(sent.value(QStringLiteral("toPincode")).toInt(), 570001);
    QCOMPARE(sent.value(QStringLiteral("fromStateCode")).toInt(), 29);
    QCOMPARE(sent.value(QStringLiteral("toStateCode")).toInt(), 29);
    // 3000 + 200 less a 100 discount shared by amount: 3000 − 93.75 and 200 − 6.25, 9% + 9% each.
    QCOMPARE(sent.value(QStringLiteral("totalValue")).toDouble(), 3100.0);
    QCOMPARE(sent.value(QStringLiteral("cgstValue")).toDouble(), 279.0);
    QCOMPARE(sent.value(QStringLiteral("totInvValue")).toDouble(), 3658.0);
    const QJsonArray items = sent.value(QStringLiteral("itemList")).toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].toObject().value(QStringLiteral("hsnCode")).toInt(), 9403);
    QCOMPARE(items[0].toObject().value(QStringLiteral("taxableAmount")).toDouble(), 2906.25);
    QCOMPARE(items[0].toObject().value(QStringLiteral("cgstRate")).toDouble(), 9.0);
    QCOMPARE(items[1].toObject().value(QStringLiteral("qtyUnit")).toString(), QStringLiteral("PCS"));

    const QJsonObject eway = listedEway(api, me.token, QStringLiteral("INV/26/7"));
    QCOMPARE(eway.value(QStringLiteral("status")).toString(), QStringLiteral("generated"));
    QCOMPARE(eway.value(QStringLiteral("number")).toString(), QStringLiteral("331000000001"));
    QVERIFY(!eway.value(QStringLiteral("validUntil")).toString().isEmpty());
    QCOMPARE(eway.value(QStringLiteral("vehicleNumber")).toString(), QStringLiteral("ka01 ab 1234")); // as entered
    QCOMPARE(eway.value(QStringLiteral("distanceKm")).toInt(), 140);
    const QJsonObject whole = api.get(docPath(QStringLiteral("INV/26/7")), me.token).object().value(QStringLiteral("invoice")).toObject();
    QCOMPARE(whole.value(QStringLiteral("payload")).toObject().value(QStringLiteral("ewayBill")).toObject().value(QStringLiteral("number")), eway.value(QStringLiteral("number")));
    QCOMPARE(whole.value(QStringLiteral("payload")).toObject().value(QStringLiteral("items")).toArray().size(), 2); // the rest kept
    // The register's row still says what the bill owes.
    const QJsonObject row = api.get(QStringLiteral("/api/invoices?type=invoice&view=summary&q=inv/26/7"), me.token).object()[QStringLiteral("invoices")][0].toObject();
    QVERIFY(row.contains(QStringLiteral("balanceDue")));
    QCOMPARE(row.value(QStringLiteral("balanceDue")), whole.value(QStringLiteral("balanceDue")));
    QCOMPARE(row.value(QStringLiteral("amountPaid")), whole.value(QStringLiteral("amountPaid")));
    // The provider has taken these credentials.
    const QJsonObject gsp = api.get(QStringLiteral("/api/eway-bills/gsp/status"), me.token).object().value(QStringLiteral("gsp")).toObject();
    QCOMPARE(gsp.value(QStringLiteral("verified")).toBool(), true);
    QCOMPARE(gsp.value(QStringLiteral("cancelPath")).toString(), FakeGsp::cancelPath());
}

// A Bengaluru seller billing a Pune buyer: the portal gets IGST by the invoice's figures, the buyer's
// GSTIN and the place of supply as destination, and an invoice value equal to the printed total.
void EwayBillsTest::interStateRequest()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QJsonObject doc = document(QStringLiteral("INV-27"));
    doc.insert(QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Pune Traders")},
                                                     {QStringLiteral("gstin"), QStringLiteral("27AAPFU0939F1ZV")},
                                                     {QStringLiteral("address"), QStringLiteral("FC Road, Pune 411004")}});
    doc.insert(QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 18}, {QStringLiteral("discount"), 100.3}});
    QCOMPARE(api.put(docPath(QStringLiteral("INV-27")), {{QStringLiteral("payload"), doc}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    const Reply r = api.post(generatePath(QStringLiteral("INV-27")), details(), me.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
    const QJsonObject sent = s.gsp.lastCall().body;
    QCOMPARE(sent.value(QStringLiteral("toGstin")).toString(), QStringLiteral("27AAPFU0939F1ZV"));
    QCOMPARE(sent.value(QStringLiteral("fromStateCode")).toInt(), 29);
    QCOMPARE(sent.value(QStringLiteral("toStateCode")).toInt(), 27);
    QCOMPARE(sent.value(QStringLiteral("actToStateCode")).toInt(), 27);
    // 3,200 less 100.30: 3,099.70 taxable; IGST per line 523.07 + 34.87; 3,657.64 payable as 3,658.
    QCOMPARE(sent.value(QStringLiteral("totalValue")).toDouble(), 3099.7);
    QCOMPARE(sent.value(QStringLiteral("cgstValue")).toDouble(), 0.0);
    QCOMPARE(sent.value(QStringLiteral("sgstValue")).toDouble(), 0.0);
    QCOMPARE(sent.value(QStringLiteral("igstValue")).toDouble(), 557.94);
    QCOMPARE(sent.value(QStringLiteral("otherValue")).toDouble(), 0.36);
    QCOMPARE(sent.value(QStringLiteral("totInvValue")).toDouble(), 3658.0);
    const QJsonObject first = sent.value(QStringLiteral("itemList")).toArray().first().toObject();
    QCOMPARE(first.value(QStringLiteral("igstRate")).toDouble(), 18.0);
    QCOMPARE(first.value(QStringLiteral("cgstRate")).toDouble(), 0.0);

    // An export under bond: to other countries, an unregistered buyer, no tax.
    QJsonObject exported = document(QStringLiteral("INV-28"));
    exported.insert(QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gulf Imports LLC")},
                                                          {QStringLiteral("address"), QStringLiteral("Deira, Dubai")}});
    QJsonObject invoice = exported.value(QStringLiteral("invoice")).toObject();
    invoice.insert(QStringLiteral("exportType"), QStringLiteral("WOPAY"));
    exported.insert(QStringLiteral("invoice"), invoice);
    exported.insert(QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 18}});
    QCOMPARE(api.put(docPath(QStringLiteral("INV-28")), {{QStringLiteral("payload"), exported}}, me.token).status, 200);
    const Reply r2 = api.post(generatePath(QStringLiteral("INV-28")), details(), me.token);
    QVERIFY2(r2.status == 200, qPrintable(r2.describe()));
    const QJsonObject sent2 = s.gsp.lastCall().body;
    QCOMPARE(sent2.value(QStringLiteral("toGstin")).toString(), QStringLiteral("URP"));
    QCOMPARE(sent2.value(QStringLiteral("toStateCode")).toInt(), 99);
    QCOMPARE(sent2.value(QStringLiteral("igstValue")).toDouble(), 0.0);
    QCOMPARE(sent2.value(QStringLiteral("itemList")).toArray().first().toObject().value(QStringLiteral("igstRate")).toDouble(), 0.0);
    QCOMPARE(sent2.value(QStringLiteral("totInvValue")).toDouble(), sent2.value(QStringLiteral("totalValue")).toDouble() + sent2.value(QStringLiteral("otherValue")).toDouble());
}

// Refusal and silence have to stay distinguishable: 502 with the reason for the refusal, 504 when
// no answer comes in time. The mode is carried as an int and cast back in the test.
void EwayBillsTest::providerFailuresStoreNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    QTest::newRow("refusal") << int(FakeGsp::Mode::Refuse) << 502 << "already generated for this document number";
    QTest::newRow("slow") << int(FakeGsp::Mode::Slow) << 504 << "did not answer in time";
}

void EwayBillsTest::providerFailuresStoreNothing()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QString, says);
    Setup s;
    s.gsp.setMode(FakeGsp::Mode(mode));
    // The provider takes three seconds and the service waits one, so the service gives up well
    // before the answer. Bringing the two values close together would make the slow row depend on
    // timing.
    s.gsp.setSlowSeconds(3);
    s.svc.config().gspTimeoutSec = 1;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QCOMPARE(api.put(docPath(QStringLiteral("INV-9")), {{QStringLiteral("payload"), document(QStringLiteral("INV-9"))}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    const Reply r = api.post(generatePath(QStringLiteral("INV-9")), details(), me.token);
    QCOMPARE(r.status, status);
    QVERIFY2(r.message().contains(says), qPrintable(r.describe()));
    // Exactly one call shows that the request reached the provider and that the service did not
    // repeat it after the failure.
    QCOMPARE(s.gsp.calls(), 1);
    QVERIFY(listedEway(api, me.token, QStringLiteral("INV-9")).isEmpty());
}

// A number the portal cannot take, bad details and a missing connection never reach the provider.
void EwayBillsTest::refusedBeforeCalling()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    const QString longNumber = QStringLiteral("INV-2026-0000001"); // 16: fine
    const QString tooLong = QStringLiteral("INV-2026-00000001");
    QCOMPARE(api.put(docPath(longNumber), {{QStringLiteral("payload"), document(longNumber)}}, me.token).status, 200);
    // A new invoice cannot take a longer number; one stored before that rule still opens and saves.
    QCOMPARE(api.put(docPath(tooLong), {{QStringLiteral("payload"), document(tooLong)}}, me.token).status, 422);
    QCOMPARE(api.put(docPath(QStringLiteral("OLD-1")), {{QStringLiteral("payload"), document(tooLong)}}, me.token).status, 200);
    {
        const auto database = s.svc.openDatabase();
        QVERIFY(database);
        qv::server::db::Sql(*database).exec(QStringLiteral("UPDATE invoices SET invoice_number = '%1' WHERE invoice_number = 'OLD-1'").arg(tooLong));
    }
    QCOMPARE(api.put(docPath(tooLong), {{QStringLiteral("payload"), document(tooLong)}}, me.token).status, 200);
    const Reply notConnected = api.post(generatePath(longNumber), details(), me.token);
    QCOMPARE(notConnected.status, 503);
    QVERIFY2(notConnected.message().contains(QStringLiteral("password")), qPrintable(notConnected.describe()));

    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    const Reply longOne = api.post(generatePath(tooLong), details(), me.token);
    QCOMPARE(longOne.status, 422);
    QVERIFY2(longOne.message().contains(QStringLiteral("16 characters")), qPrintable(longOne.describe()));
    QJsonObject badMode = details();
    badMode.insert(QStringLiteral("transportMode"), QStringLiteral("9"));
    QCOMPARE(api.post(generatePath(longNumber), badMode, me.token).status, 422);
    QCOMPARE(api.post(generatePath(QStringLiteral("INV-404")), details(), me.token).status, 404);
    QCOMPARE(s.gsp.calls(), 0);
    QCOMPARE(api.post(generatePath(longNumber), details(), me.token).status, 200);
}

// A generated bill reads "expired" in the lists and the document once its validity has passed.
void EwayBillsTest::passedValidityReadsExpired()
{
    Setup s;
    // With AP in the format, hh counts twelve hours, so 14:05 is written as 02:05:00 PM. The time
    // has to be set before generating, because the validity reaches the service in the provider's
    // answer.
    s.gsp.setValidUpto(QDateTime::currentDateTime().addSecs(-3600).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP")));
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QCOMPARE(api.put(docPath(QStringLiteral("INV-5")), {{QStringLiteral("payload"), document(QStringLiteral("INV-5"))}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    QCOMPARE(api.post(generatePath(QStringLiteral("INV-5")), details(), me.token).status, 200);
    QCOMPARE(listedEway(api, me.token, QStringLiteral("INV-5")).value(QStringLiteral("status")).toString(), QStringLiteral("expired"));
    // Without view=summary the list is the full one, a second way of reading that must also say
    // "expired".
    const QJsonArray full = api.get(QStringLiteral("/api/invoices?type=invoice"), me.token).object().value(QStringLiteral("invoices")).toArray();
    // Taking the first entry is enough because this account has a single document.
    QCOMPARE(full.first().toObject().value(QStringLiteral("payload")).toObject().value(QStringLiteral("ewayBill")).toObject().value(QStringLiteral("status")).toString(),
             QStringLiteral("expired"));

    // A bill still valid stays "generated".
    s.gsp.setValidUpto(QDateTime::currentDateTime().addDays(1).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP")));
    // Generating again for the same document is accepted once its bill has expired, and the list
    // then goes by the new validity.
    QCOMPARE(api.post(generatePath(QStringLiteral("INV-5")), details(), me.token).status, 200);
    QCOMPARE(listedEway(api, me.token, QStringLiteral("INV-5")).value(QStringLiteral("status")).toString(), QStringLiteral("generated"));
}

// Saving the document again without an ewayBill (an editor that never read it, an older client)
// keeps the stored bill; the rest of the save applies.
void EwayBillsTest::resaveKeepsTheBill()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QCOMPARE(api.put(docPath(QStringLiteral("INV-3")), {{QStringLiteral("payload"), document(QStringLiteral("INV-3"))}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    QCOMPARE(api.post(generatePath(QStringLiteral("INV-3")), details(), me.token).status, 200);
    const QJsonObject before = listedEway(api, me.token, QStringLiteral("INV-3"));
    QCOMPARE(before.value(QStringLiteral("status")).toString(), QStringLiteral("generated"));

    for (const QJsonValue& absent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        QJsonObject edited = document(QStringLiteral("INV-3"));
        edited.insert(QStringLiteral("notes"), QStringLiteral("Deliver after 5 pm"));
        if (absent.isNull())
            edited.insert(QStringLiteral("ewayBill"), absent);
        const Reply saved = api.put(docPath(QStringLiteral("INV-3")), {{QStringLiteral("payload"), edited}}, me.token);
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject()
                     .value(QStringLiteral("ewayBill")).toObject(), before);
        QCOMPARE(listedEway(api, me.token, QStringLiteral("INV-3")), before);
        const QJsonObject whole = api.get(docPath(QStringLiteral("INV-3")), me.token).object().value(QStringLiteral("invoice")).toObject();
        QCOMPARE(whole.value(QStringLiteral("payload")).toObject().value(QStringLiteral("notes")).toString(), QStringLiteral("Deliver after 5 pm"));
        QCOMPARE(whole.value(QStringLiteral("payload")).toObject().value(QStringLiteral("ewayBill")).toObject(), before);
    }
}

// "Cancel" reaches the provider with the bill's number, the reason code and the remark; only its
// acceptance marks the stored bill cancelled, and a cancelled bill cannot be cancelled again.
void EwayBillsTest::cancelsAtThePortal()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    QCOMPARE(api.put(docPath(QStringLiteral("INV/4")), {{QStringLiteral("payload"), document(QStringLiteral("INV/4"))}}, me.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    QCOMPARE(api.post(generatePath(QStringLiteral("INV/4")), details(), me.token).status, 200);
    const QString ewbNo = listedEway(api, me.token, QStringLiteral("INV/4")).value(QStringLiteral("number")).toString();

    s.gsp.setMode(FakeGsp::Mode::Refuse);
    const Reply refused = api.post(cancelPath(QStringLiteral("INV/4")), cancelForm(2, QStringLiteral("Order cancelled by buyer")), me.token);
    QCOMPARE(refused.status, 502);
    QVERIFY2(refused.message().contains(QStringLiteral("not generated by you or cancelled")), qPrintable(refused.describe()));
    QCOMPARE(listedEway(api, me.token, QStringLiteral("INV/4")).value(QStringLiteral("status")).toString(), QStringLiteral("generated"));

    s.gsp.setMode(FakeGsp::Mode::Success);
    const Reply r = api.post(cancelPath(QStringLiteral("INV/4")), cancelForm(2, QStringLiteral("Order cancelled by buyer")), me.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
    QCOMPARE(s.gsp.cancelCalls(), 2);
    const FakeGsp::Call call = s.gsp.lastCancel();
    QVERIFY2(call.problems.isEmpty(), qPrintable(call.problems.join(QLatin1Char('\n'))));
    QCOMPARE(QString::number(call.body.value(QStringLiteral("ewbNo")).toInteger()), ewbNo);
    QCOMPARE(call.body.value(QStringLiteral("cancelRsnCode")).toInt(), 2);
    QCOMPARE(call.body.value(QStringLiteral("cancelRmrk")).toString(), QStringLiteral("Order cancelled by buyer"));
    QCOMPARE(call.password, kPassword);

    const QJsonObject eway = listedEway(api, me.token, QStringLiteral("INV/4"));
    QCOMPARE(eway.value(QStringLiteral("status")).toString(), QStringLiteral("cancelled"));
    QCOMPARE(eway.value(QStringLiteral("number")).toString(), ewbNo);
    QCOMPARE(eway.value(QStringLiteral("cancelReason")).toString(), QStringLiteral("Order Cancelled"));
    QVERIFY(!eway.value(QStringLiteral("cancelledAt")).toString().isEmpty());
    QCOMPARE(eway.value(QStringLiteral("vehicleNumber")).toString(), QStringLiteral("ka01 ab 1234")); // the rest kept
    QCOMPARE(api.post(cancelPath(QStringLiteral("INV/4")), cancelForm(2, QString()), me.token).status, 409);
    QCOMPARE(s.gsp.cancelCalls(), 2);
}

// Refused before the provider is asked: a bad reason or remark, no bill, a bill older than the
// portal's 24 hours, no cancel route; nothing stored changes.
void EwayBillsTest::cancelRefusals()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    QV_ACCOUNT(me, api, "owner");
    for (const char* n : {"INV-1", "INV-2"})
        QCOMPARE(api.put(docPath(QLatin1String(n)), {{QStringLiteral("payload"), document(QLatin1String(n))}}, me.token).status, 200);
    QJsonObject noCancel = connectForm(s.gsp.baseUrl());
    noCancel.remove(QStringLiteral("cancelPath"));
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), noCancel, me.token).status, 200);
    QCOMPARE(api.post(generatePath(QStringLiteral("INV-1")), details(), me.token).status, 200);

    struct Case {
        const char* number;
        QJsonObject form;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"INV-1", cancelForm(5, QStringLiteral("x")), 422, "Reason must be"},
        {"INV-1", cancelForm(4, QString()), 422, "Remark is required"},
        {"INV-1", cancelForm(1, QString(51, QLatin1Char('r'))), 422, "at most 50"},
        {"INV-2", cancelForm(1, QString()), 409, "no generated e-way bill"},
        {"INV-404", cancelForm(1, QString()), 404, "not found"},
        {"INV-1", cancelForm(1, QString()), 503, "Cancel E-way Bill API Path"},
    };
    for (const Case& c : cases) {
        const Reply r = api.post(cancelPath(QLatin1String(c.number)), c.form, me.token);
        QCOMPARE(r.status, c.status);
        QVERIFY2(r.message().contains(QLatin1String(c.says)), qPrintable(r.describe()));
    }
    QCOMPARE(s.gsp.cancelCalls(), 0);

    // With the route set, a bill generated two days ago is past the portal's window.
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), me.token).status, 200);
    {
        const auto db = s.svc.openDatabase();
        qv::server::db::Sql sql(*db);
        const auto row = sql.one(QStringLiteral("SELECT payload FROM invoices WHERE invoice_number = 'INV-1'"));
        QJsonObject payload = QJsonDocument::fromJson(row->value(QStringLiteral("payload")).toString().toUtf8()).object();
        QJsonObject eway = payload.value(QStringLiteral("ewayBill")).toObject();
        eway.insert(QStringLiteral("generatedAt"), QDateTime::currentDateTime().addDays(-2).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss AP")));
        payload.insert(QStringLiteral("ewayBill"), eway);
        sql.exec(QStringLiteral("UPDATE invoices SET payload = ? WHERE invoice_number = 'INV-1'"),
                 {QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))});
    }
    const Reply late = api.post(cancelPath(QStringLiteral("INV-1")), cancelForm(3, QString()), me.token);
    QCOMPARE(late.status, 422);
    QVERIFY2(late.message().contains(QStringLiteral("within 24 hours")), qPrintable(late.describe()));
    QCOMPARE(s.gsp.cancelCalls(), 0);
    QCOMPARE(listedEway(api, me.token, QStringLiteral("INV-1")).value(QStringLiteral("status")).toString(), QStringLiteral("generated"));
}

// Another account sees neither the connection nor the documents, and cannot generate for them.
void EwayBillsTest::otherAccounts()
{
    Setup s;
    QV_START_SERVICE(s.svc);
    ApiClient api(s.svc.baseUrl());
    const TwoAccounts two = registerTwoAccounts(api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    QCOMPARE(api.put(docPath(QStringLiteral("INV-1")), {{QStringLiteral("payload"), document(QStringLiteral("INV-1"))}}, two.a.token).status, 200);
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), two.a.token).status, 200);

    const QJsonObject theirs = api.get(QStringLiteral("/api/eway-bills/gsp/status"), two.b.token).object().value(QStringLiteral("gsp")).toObject();
    QCOMPARE(theirs.value(QStringLiteral("configured")).toBool(), false);
    QCOMPARE(theirs.value(QStringLiteral("gstin")).toString(), QString());
    QCOMPARE(api.post(QStringLiteral("/api/eway-bills/gsp/connect"), connectForm(s.gsp.baseUrl()), two.b.token).status, 200);
    QCOMPARE(api.post(generatePath(QStringLiteral("INV-1")), details(), two.b.token).status, 404);
    QCOMPARE(api.post(cancelPath(QStringLiteral("INV-1")), cancelForm(1, QString()), two.b.token).status, 404);
    QCOMPARE(api.get(QStringLiteral("/api/eway-bills/gsp/status"), {}).status, 401);
    QCOMPARE(s.gsp.calls(), 0);
    QVERIFY(listedEway(api, two.a.token, QStringLiteral("INV-1")).isEmpty());
}

// Runs the tests on a QCoreApplication: the event loop is there for the network code, and no
// display is needed.
QTEST_GUILESS_MAIN(EwayBillsTest)
#include "tst_eway_bills.moc"
