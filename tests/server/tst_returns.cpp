// GST returns on both databases: the sample month saved through the API answers its golden files,
// its sections add up to the saved documents' own figures, purchases carry their input tax credit
// (and refuse bad details, storing nothing), periods are checked, accounts see only their books.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Golden.h"
#include "support/ReturnsMonth.h"
#include "support/TestService.h"

#include "gst/Engine.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Starts from a purchase without tax details and lets the test add to it or replace parts of it.
QJsonObject purchaseBody(const QJsonObject& extra, const QJsonArray& lines)
{
    QJsonObject body{{QStringLiteral("supplierId"), QJsonValue()}, {QStringLiteral("supplierName"), QStringLiteral("Karnataka Steel")},
                     {QStringLiteral("amountPaid"), 0},               {QStringLiteral("notes"), QString()},
                     {QStringLiteral("status"), QStringLiteral("received")}, {QStringLiteral("items"), lines}};
    // Applied last, so a key in extra wins over the default: amountPaid 119 replaces the 0 above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

// The rate is in per cent, and inclusive tells whether the cost already contains the tax. Both are
// QJsonValue so the refusal rows can send text in their place.
QJsonObject purchaseLine(const QJsonValue& quantity, const QJsonValue& cost, const QJsonValue& taxRate, const QJsonValue& inclusive = false)
{
    return {{QStringLiteral("productId"), QJsonValue()}, {QStringLiteral("productName"), QStringLiteral("Steel rod")},
            {QStringLiteral("quantity"), quantity},      {QStringLiteral("purchasePrice"), cost},
            {QStringLiteral("taxRate"), taxRate},        {QStringLiteral("taxInclusive"), inclusive}};
}

// A key that is missing or does not hold a number reads as 0, so a tax head left out of a row
// simply adds nothing to a sum.
double number(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toDouble(); }

} // namespace

// The sample month is saved once, and several tests then compare it with exact figures and counts.
// Tests therefore only read m_month; those that save anything register accounts of their own, or
// use m_refused for bodies that must not be stored.
class ReturnsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and each data row, so requests made earlier do not count
    // towards the rate limits of the next.
    void init() { m_svc.forgetRateLimits(); }
    void sampleMonthAnswersTheGoldenFiles();
    void sectionsAddUpToTheSavedDocuments();
    void salesRegister();
    void purchasesCarryInputTaxCredit();
    void purchaseRefusals_data();
    void purchaseRefusals();
    void periodsAndIsolation();

private:
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_month; // holds the sample month
    Account m_refused; // never gets a purchase
};

void ReturnsTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_month = registerAccount(*m_api, QStringLiteral("returns-month"));
    QVERIFY2(m_month.ok(), qPrintable(m_month.error));
    m_refused = registerAccount(*m_api, QStringLiteral("returns-refused"));
    QVERIFY2(m_refused.ok(), qPrintable(m_refused.error));
    // Returns an error text, empty on success. A failure here stops the whole class, since nearly
    // every test reads this month.
    const QString error = saveSampleMonth(*m_api, m_month);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// compareGolden answers with a description of the difference, empty when the answer matches the
// stored file. A deliberate change to either return therefore needs its golden file changed too.
void ReturnsTest::sampleMonthAnswersTheGoldenFiles()
{
    const Reply g1 = m_api->get(QStringLiteral("/api/returns/gstr1?period=2025-05"), m_month.token);
    QCOMPARE(g1.status, 200);
    QString diff = compareGolden(QStringLiteral("returns/gstr1.json"), g1.object());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    const Reply g3 = m_api->get(QStringLiteral("/api/returns/gstr3b?period=2025-05"), m_month.token);
    QCOMPARE(g3.status, 200);
    diff = compareGolden(QStringLiteral("returns/gstr3b.json"), g3.object());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The documents as the service holds them, each through the engine (credit notes subtract,
// quotations, kacha bills and cancelled bills do not count), against Σ over the return's sections.
void ReturnsTest::sectionsAddUpToTheSavedDocuments()
{
    // Both sums are kept in whole paise, so they can be compared exactly with no drift from adding
    // fractions.
    qint64 taxable = 0, tax = 0;
    // The sample supplies only the document numbers; the figures are computed from what the
    // service returns for each of them. The local number hides the helper of the same name inside
    // this loop.
    for (const QJsonValue& d : sampleMonth().value(QLatin1String("documents")).toArray()) {
        const QString number = d.toObject().value(QLatin1String("number")).toString();
        // The number becomes part of the path, so characters such as a slash must be encoded or
        // they would split it.
        const Reply r = m_api->get(QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)), m_month.token);
        QCOMPARE(r.status, 200);
        const QJsonObject payload = r.object()[QStringLiteral("invoice")][QStringLiteral("payload")].toObject();
        const QString kind = payload.value(QLatin1String("documentType")).toString();
        if (kind == QLatin1String("quotation") || kind == QLatin1String("kacha")
            || payload[QStringLiteral("invoice")][QStringLiteral("status")].toString() == QLatin1String("Cancelled"))
            continue;
        const qv::gst::DocumentFigures f = qv::gst::compute(payload);
        // A credit note takes back an earlier sale: one with 500.00 taxable lowers the sum by
        // 50,000 paise.
        const int sign = kind == QLatin1String("credit-note") ? -1 : 1;
        taxable += sign * f.taxable;
        tax += sign * f.tax;
    }
    const QJsonObject g1 = m_api->get(QStringLiteral("/api/returns/gstr1?period=2025-05"), m_month.token).object();
    qint64 sections = 0, sectionTax = 0;
    for (const QJsonValue& v : g1.value(QLatin1String("summary")).toArray()) {
        const QJsonObject row = v.toObject();
        // The HSN sections list the same sales again, grouped by HSN code. Adding them would count
        // each sale twice.
        if (row.value(QLatin1String("section")).toString().startsWith(QLatin1String("hsn")))
            continue;
        // The return gives rupees as decimals, and the product must be rounded, not cut: 0.29 ×
        // 100 is a little under 29 as a double and would otherwise become 28.
        sections += qRound64(number(row, "taxable") * 100);
        // The four tax heads are added first and rounded once, to match the single tax figure the
        // engine gives per document.
        sectionTax += qRound64((number(row, "igst") + number(row, "cgst") + number(row, "sgst") + number(row, "cess")) * 100);
    }
    QCOMPARE(sections, taxable);
    QCOMPARE(sectionTax, tax);
    // Without this, a month with no documents would pass as 0 = 0.
    QVERIFY(taxable > 0);
}

// The register lists documents one by one, so it follows other rules than the return's sections:
// kacha and cancelled bills appear here although they do not count there.
void ReturnsTest::salesRegister()
{
    const Reply r = m_api->get(QStringLiteral("/api/returns/register?period=2025-05"), m_month.token);
    QCOMPARE(r.status, 200);
    QStringList numbers;
    QJsonObject note, cancelled, exported;
    for (const QJsonValue& v : r.object().value(QLatin1String("rows")).toArray()) {
        // Added before the comparisons below, which look at numbers.last() to pick out the three
        // rows examined later.
        numbers << v.toObject().value(QLatin1String("number")).toString();
        if (numbers.last() == QLatin1String("CN-2025-001"))
            note = v.toObject();
        if (numbers.last() == QLatin1String("INV-2025-009"))
            exported = v.toObject();
        if (numbers.last() == QLatin1String("INV-2025-006"))
            cancelled = v.toObject();
    }
    // A quotation is not a sale and gets no row at all.
    QVERIFY(!numbers.contains(QLatin1String("QT-2025-001")));
    QVERIFY(numbers.contains(QLatin1String("KB-2025-001"))); // a sale, untaxed
    // The count includes the credit note, the kacha bill and the cancelled bill, so a row dropped
    // or doubled shows up even if no check names it.
    QCOMPARE(numbers.size(), 13);
    QCOMPARE(exported.value(QLatin1String("placeOfSupply")).toString(), QStringLiteral("96-Other Countries"));
    QCOMPARE(number(exported, "igst"), 6300.0);
    // Credit notes are listed with negative amounts: 500 taxable and 90 tax give −590 in total.
    QCOMPARE(number(note, "taxable"), -500.0);
    QCOMPARE(number(note, "total"), -590.0);
    QCOMPARE(note.value(QLatin1String("kind")).toString(), QStringLiteral("Credit Note"));
    // A cancelled bill keeps its row and its status, but its amount is 0.
    QCOMPARE(number(cancelled, "total"), 0.0);
    QCOMPARE(cancelled.value(QLatin1String("status")).toString(), QStringLiteral("Cancelled"));
}

// The sample month's purchases as stored: the total is the supplier's bill with its tax, the tax
// by head from the supplier's State (or GSTIN), reverse charge keeps the tax out of the total, a
// purchase without tax data stores what it always did, and a vendor's record fills in its GSTIN.
void ReturnsTest::purchasesCarryInputTaxCredit()
{
    // Purchases are looked up by the supplier's bill number, so the checks do not depend on the
    // order of the list.
    QJsonObject byBill;
    for (const QJsonValue& v : m_api->get(QStringLiteral("/api/purchases"), m_month.token).object().value(QLatin1String("purchases")).toArray())
        byBill.insert(v.toObject()[QStringLiteral("payload")][QStringLiteral("billNumber")].toString(), v);
    // A bill number that is not there gives an empty object, so its figures read as 0 and the
    // comparisons below fail.
    const auto payload = [&](const char* bill) { return byBill.value(QLatin1String(bill)).toObject().value(QLatin1String("payload")).toObject(); };
    const auto total = [&](const char* bill) { return number(byBill.value(QLatin1String(bill)).toObject(), "total"); };
    QCOMPARE(total("KS/123"), 10620.0); // 9,000 + 18%
    // 18% of 9,000 is 1,620. Supplier and company are in the same State, so it is split into two
    // halves of 810, with no IGST.
    QCOMPARE(number(payload("KS/123"), "cgst"), 810.0);
    QCOMPARE(number(payload("KS/123"), "igst"), 0.0);
    QCOMPARE(payload("KS/123").value(QLatin1String("placeOfSupply")).toString(), QStringLiteral("29"));
    QCOMPARE(total("MP-77"), 4720.0); // tax included in the cost
    // The cost includes the tax, so the taxable value is worked backwards: 4,720 ÷ 1.18 = 4,000.
    // The remaining 720 is all IGST, as the supplier is in another State.
    QCOMPARE(number(payload("MP-77"), "taxable"), 4000.0);
    QCOMPARE(number(payload("MP-77"), "igst"), 720.0);
    QCOMPARE(total("CT-9"), 2000.0); // reverse charge: the tax is paid to the government
    // The tax of 100 is still recorded although the total of 2,000 leaves it out.
    QCOMPARE(number(payload("CT-9"), "tax"), 100.0);

    QV_ACCOUNT(me, *m_api, "returns-purchases");
    // The line has no taxRate or taxInclusive key, so this is a purchase without tax data and its
    // total is just 2 × 30 = 60.
    const Reply plain = m_api->post(QStringLiteral("/api/purchases"),
                                    purchaseBody({}, {QJsonObject{{QStringLiteral("productName"), QStringLiteral("Rice")}, {QStringLiteral("quantity"), 2},
                                                                  {QStringLiteral("purchasePrice"), 30}}}),
                                    me.token);
    QCOMPARE(plain.status, 201);
    QCOMPARE(number(plain.object().value(QLatin1String("purchase")).toObject(), "total"), 60.0);
    // The keys are compared as a whole list, so a tax field added to such a purchase, even one of
    // 0, fails here.
    QCOMPARE(plain.object()[QStringLiteral("purchase")][QStringLiteral("payload")].toObject().keys(), QStringList{QStringLiteral("items")});

    // The company's State has to be set before the purchase is saved: the choice between IGST and
    // the CGST and SGST pair comes from comparing it with the supplier's.
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{QStringLiteral("companyName"), QStringLiteral("Me")}, {QStringLiteral("stateCode"), QStringLiteral("29")}},
                        me.token).status,
             200);
    const Reply vendor = m_api->post(QStringLiteral("/api/customers"),
                                     {{QStringLiteral("fullName"), QStringLiteral("Mumbai Paints")}, {QStringLiteral("partyType"), QStringLiteral("vendor")},
                                      {QStringLiteral("gstin"), QStringLiteral("27AAACM2222B1Z8")}},
                                     me.token);
    QCOMPARE(vendor.status, 201);
    // No supplierGstin is sent, so the one found in the saved purchase can only come from the
    // vendor's record.
    QJsonObject picked = purchaseBody({{QStringLiteral("billNumber"), QStringLiteral("MP-78")}}, {purchaseLine(1, 1000, 18)});
    picked.insert(QStringLiteral("supplierId"), vendor.object()[QStringLiteral("customer")][QStringLiteral("id")]);
    const Reply r = m_api->post(QStringLiteral("/api/purchases"), picked, me.token);
    QCOMPARE(r.status, 201);
    const QJsonObject saved = r.object().value(QLatin1String("purchase")).toObject();
    QCOMPARE(saved[QStringLiteral("payload")][QStringLiteral("supplierGstin")].toString(), QStringLiteral("27AAACM2222B1Z8"));
    // The GSTIN begins with State code 27 and the company is in 29, so the whole 18% of 1,000 is
    // IGST.
    QCOMPARE(saved[QStringLiteral("payload")][QStringLiteral("igst")].toDouble(), 180.0);
    QCOMPARE(number(saved, "total"), 1180.0);
}

// An empty message marks the rows on tax rates. Their text is still checked, but only by how it
// begins.
void ReturnsTest::purchaseRefusals_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("message");
    // Comes to 100 + 18% = 118, and is accepted by itself, so the rows using it are refused for
    // their header fields alone.
    const QJsonArray good{purchaseLine(1, 100, 18)};
    // The last character of a GSTIN is computed from the others, so a typing mistake can be found
    // without looking the number up.
    QTest::newRow("bad supplier GSTIN") << purchaseBody({{QStringLiteral("supplierGstin"), QStringLiteral("29AAACK1111A1ZF")}}, good)
                                        << "The supplier's GSTIN has a wrong check digit: check it for a typing mistake.";
    QTest::newRow("unknown State") << purchaseBody({{QStringLiteral("supplierState"), QStringLiteral("99")}}, good)
                                   << "The supplier's State must be a GST State code, as 29 for Karnataka.";
    QTest::newRow("bill date not a date") << purchaseBody({{QStringLiteral("billDate"), QStringLiteral("3/5/2025")}}, good)
                                          << "The bill date must be a date such as 2025-05-03.";
    // 7 is a valid number but not one of the GST rates, so being numeric is not enough.
    QTest::newRow("rate that is no GST rate") << purchaseBody({}, {purchaseLine(1, 100, 7)}) << QString();
    QTest::newRow("rate in words") << purchaseBody({}, {purchaseLine(1, 100, QStringLiteral("eighteen"))}) << QString();
    // Text is not turned into true or false, because a wrong guess would change the taxable value.
    QTest::newRow("inclusive as text") << purchaseBody({}, {purchaseLine(1, 100, 18, QStringLiteral("yes"))})
                                       << "Line 1: taxInclusive must be true or false.";
    // The limit is the bill with its tax, 118, and not the 100 before tax: 119 is one rupee too
    // much.
    QTest::newRow("paid more than the bill with its tax")
        << purchaseBody({{QStringLiteral("amountPaid"), 119}}, good) << "Amount paid (₹119.00) is more than the purchase total (₹118.00).";
}

void ReturnsTest::purchaseRefusals()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, message);
    const Reply r = m_api->post(QStringLiteral("/api/purchases"), body, m_refused.token);
    QCOMPARE(r.status, 422);
    if (message.isEmpty())
        QVERIFY2(r.message().startsWith(QLatin1String("Line 1: the tax rate must be a GST rate")), qPrintable(r.message()));
    else
        QCOMPARE(r.message(), message);
    // No row may leave a purchase behind. The account is shared by the rows, so one stored by
    // mistake also fails those after it.
    QCOMPARE(m_api->get(QStringLiteral("/api/purchases"), m_refused.token).object().value(QLatin1String("purchases")).toArray().size(), 0);
}

void ReturnsTest::periodsAndIsolation()
{
    // In turn: no period, a month without its leading zero, a month past 12, words, and a quarter
    // below 1.
    for (const char* bad : {"", "2025-5", "2025-13", "May 2025", "2025-Q0"}) {
        // Encoding is needed for the space in "May 2025"; the service must receive the text as
        // written and refuse it itself.
        const Reply r = m_api->get(QStringLiteral("/api/returns/gstr1?period=") + QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(bad))), m_month.token);
        QCOMPARE(r.status, 422);
        QVERIFY(r.message().startsWith(QLatin1String("period must be")));
    }
    // The quarter holds the month; another month holds nothing of it.
    const QJsonObject quarter = m_api->get(QStringLiteral("/api/returns/gstr1?period=2025-Q2"), m_month.token).object();
    // fp is the month and year of the period's last month. The second quarter ends in June, so
    // quarters follow the calendar year and not the financial year that starts in April.
    QCOMPARE(quarter.value(QLatin1String("fp")).toString(), QStringLiteral("062025"));
    QCOMPARE(quarter.value(QLatin1String("b2b")).toArray().size(), 3);
    const QJsonObject june = m_api->get(QStringLiteral("/api/returns/gstr1?period=2025-06"), m_month.token).object();
    // A section with nothing in it is left out of the answer instead of being sent as an empty
    // array, so the test looks for the keys.
    QVERIFY(!june.contains(QLatin1String("b2b")) && !june.contains(QLatin1String("doc_issue")));

    QV_ACCOUNT(other, *m_api, "returns-other");
    const QJsonObject theirs = m_api->get(QStringLiteral("/api/returns/gstr1?period=2025-05"), other.token).object();
    QVERIFY(!theirs.contains(QLatin1String("b2b")));
    // This account has saved no company profile, so it has no GSTIN, and the sample month's must
    // not appear in its place.
    QCOMPARE(theirs.value(QLatin1String("gstin")).toString(), QString());
    const QJsonObject their3b = m_api->get(QStringLiteral("/api/returns/gstr3b?period=2025-05"), other.token).object();
    QCOMPARE(their3b[QStringLiteral("itc_elg")][QStringLiteral("itc_net")][QStringLiteral("camt")].toDouble(), 0.0);

    // The routes belong to the "reports" key.
    saveMenus(m_svc, other, {QStringLiteral("sales")});
    // The token is the one issued before the menus were changed, so the new setting applies to it
    // without a new sign-in.
    QCOMPARE(m_api->get(QStringLiteral("/api/returns/gstr1?period=2025-05"), other.token).status, 403);
    saveMenus(m_svc, other, {QStringLiteral("reports")});
    // With "reports" granted, the same token is let in again, which shows that the 403 came from
    // the menu setting.
    QCOMPARE(m_api->get(QStringLiteral("/api/returns/gstr3b?period=2025-05"), other.token).status, 200);
}

// Runs the tests without a GUI application; the moc file below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(ReturnsTest)
#include "tst_returns.moc"
