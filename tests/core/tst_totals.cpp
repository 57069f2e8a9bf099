/*
 * Checks the billing arithmetic and the rules around it: which lines count, what a new line holds
 * and which bank details are sample data. Cases are JSON texts in the _data tables; json() parses
 * each one, and the matching slot passes the object to the billing functions and compares the
 * result. Amounts are compared as whole paise, so a rounding error of a single paisa shows. The
 * slots share no state.
 */
#include "rules/BankDetails.h"
#include "rules/Lines.h"
#include "rules/Totals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include "format/Format.h"

using namespace qv::billing;

namespace {

// A broken fixture aborts the run through qFatal, because an empty object would pass for a valid
// document with zero totals. A text whose top level is an array parses without error and gives an
// empty object.
QJsonObject json(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s: %s", text, qPrintable(error.errorString()));
    return doc.object();
}

} // namespace

// Qt Test pairs slots by name: totals() runs once for each row of totals_data(), and likewise for
// the other pairs. blankLine() has no table and runs once.
class TestTotals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totals_data();
    void totals();
    void counting_data();
    void counting();
    void blankLine();
    void sampleBankDetails_data();
    void sampleBankDetails();
};

void TestTotals::totals_data()
{
    QTest::addColumn<QString>("document");
    // Qt Test checks each streamed value against its column type, so rows need the LL suffix here
    // and a decimal point for units; a plain 0 would be an int.
    QTest::addColumn<qint64>("subtotal"); // paise
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<qint64>("tax");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("units");

    // The discount of 400 is split 100 to 300 over lines of 1000 and 3000. Tax is 900 × 5% = 45
    // plus 2700 × 18% = 486, so the total is 4000 − 400 + 531 = 4131.00.
    QTest::newRow("discount shared by line amounts, rate fallback")
        << R"({"payment":{"taxRate":18,"discount":400},"items":[
              {"productName":"A","quantity":1,"rate":1000,"taxRate":5},
              {"productName":"B","quantity":3,"rate":1000,"taxRate":null}]})"
        << 400000LL << 40000LL << 53100LL << 413100LL << 4.0;
    // Inside the raw string, \n reaches the JSON parser as an escape, so the description is a real
    // line break. An ignored line adds nothing to the units either.
    QTest::newRow("line without name, description or HSN is ignored")
        << R"({"payment":{"taxRate":18},"items":[{"productName":" ","description":"\n","hsnSac":"","quantity":2,"rate":500}]})"
        << 0LL << 0LL << 0LL << 0LL << 0.0;
    QTest::newRow("HSN alone makes a line count")
        << R"({"payment":{"taxRate":18},"items":[{"hsnSac":"8471","quantity":2,"rate":500}]})"
        << 100000LL << 0LL << 18000LL << 118000LL << 2.0;
    QTest::newRow("line rate 0 does not fall back")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"A","quantity":1,"rate":1000,"taxRate":0}]})"
        << 100000LL << 0LL << 0LL << 100000LL << 1.0;
    QTest::newRow("missing line rate falls back")
        << R"({"payment":{"taxRate":12},"items":[{"productName":"A","quantity":1,"rate":1000}]})"
        << 100000LL << 0LL << 12000LL << 112000LL << 1.0;
    QTest::newRow("no rate anywhere is 0")
        << R"({"payment":{"taxRate":null},"items":[{"productName":"A","quantity":1,"rate":1000,"taxRate":null}]})"
        << 100000LL << 0LL << 0LL << 100000LL << 1.0;
    // The document type wins over both the line's 28 and the payment's 18.
    QTest::newRow("receipt is untaxed")
        << R"({"documentType":"receipt","payment":{"taxRate":18},"items":[{"productName":"A","quantity":1,"rate":1000,"taxRate":28}]})"
        << 100000LL << 0LL << 0LL << 100000LL << 1.0;
    QTest::newRow("kacha is untaxed")
        << R"({"documentType":"kacha","payment":{"taxRate":18,"discount":100},"items":[{"productName":"A","quantity":2,"rate":1000}]})"
        << 200000LL << 10000LL << 0LL << 190000LL << 2.0;
    // The discount is capped at the subtotal, so the taxable amount and the total stop at 0
    // instead of going negative.
    QTest::newRow("discount above subtotal")
        << R"({"payment":{"taxRate":18,"discount":5000},"items":[{"productName":"A","quantity":1,"rate":1000}]})"
        << 100000LL << 100000LL << 0LL << 0LL << 1.0;
    QTest::newRow("missing quantity and rate count as 0")
        << R"({"items":[{"productName":"A"}]})" << 0LL << 0LL << 0LL << 0LL << 0.0;
    QTest::newRow("no payment, no items") << R"({})" << 0LL << 0LL << 0LL << 0LL << 0.0;
    // 10.5 × 9% = 0.945 exactly for each half; binary floating point gives 0.94499… and would round down.
    QTest::newRow("half paisa rounds away from zero")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"A","quantity":1,"rate":10.5}]})"
        << 1050LL << 0LL << 190LL << 1200LL << 1.0;
    // Shares of 33.333… each: the taxes add up to exactly 2900 × 18%.
    QTest::newRow("discount thirds add up")
        << R"({"payment":{"taxRate":18,"discount":100},"items":[
              {"productName":"A","quantity":1,"rate":1000},{"productName":"B","quantity":1,"rate":1000},
              {"productName":"C","quantity":1,"rate":1000}]})"
        << 300000LL << 10000LL << 52200LL << 342200LL << 3.0;
    // 3 × 0.1 + 0.1 × 0.2 = 0.32. The total is rounded to whole rupees, which turns 0.32 into 0.
    QTest::newRow("tenths are exact")
        << R"({"payment":{"taxRate":0},"items":[{"productName":"A","quantity":3,"rate":0.1},{"productName":"B","quantity":0.1,"rate":0.2}]})"
        << 32LL << 0LL << 0LL << 0LL << 3.1;
    // 1.5 × 0.33 = 0.495 becomes 0.50. Each 2.5% half of the tax is about 1.2 paise and rounds to
    // 1, giving 2; the total of 0.52 rounds up to 1.00.
    QTest::newRow("fractional quantity")
        << R"({"payment":{"taxRate":5},"items":[{"productName":"Rice","unit":"KG","quantity":1.5,"rate":0.33}]})"
        << 50LL << 0LL << 2LL << 100LL << 1.5;
    // Numbers sent as strings are read as numbers, the line's own rate included: (199 − 10) × 12%
    // = 22.68, and 211.68 rounds to 212.00.
    QTest::newRow("numeric texts")
        << R"({"payment":{"taxRate":"18","discount":"10"},"items":[{"productName":"A","quantity":"2","rate":"99.5","taxRate":"12"}]})"
        << 19900LL << 1000LL << 2268LL << 21200LL << 2.0;
    // One paisa of discount leaves 1234567890999 paise. Each 9% half rounds to 111111110190, and
    // the sum of 14567901113.79 rupees rounds up to 14567901114.
    QTest::newRow("crores stay exact")
        << R"({"payment":{"taxRate":18,"discount":0.01},"items":[{"productName":"A","quantity":1000,"rate":12345678.91}]})"
        << 1234567891000LL << 1LL << 222222220380LL << 1456790111400LL << 1000.0;
    // 10^17 paise still fits a qint64 but lies above 2^53, where a double no longer holds every
    // whole number.
    QTest::newRow("beyond the exact range")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"A","quantity":1e15,"rate":1}]})"
        << 100000000000000000LL << 0LL << 18000000000000000LL << 118000000000000000LL << 1e15;
}

void TestTotals::totals()
{
    QFETCH(QString, document);
    QFETCH(qint64, subtotal);
    QFETCH(qint64, discount);
    QFETCH(qint64, tax);
    QFETCH(qint64, total);
    QFETCH(double, units);

    // The temporary from toUtf8() lives until the end of the full expression, so the pointer stays
    // valid while json() parses.
    const DocumentTotals t = computeTotals(json(document.toUtf8().constData()));
    QCOMPARE(t.subtotalPaise, subtotal);
    QCOMPARE(t.discountPaise, discount);
    QCOMPARE(t.taxPaise, tax);
    QCOMPARE(t.totalPaise, total);
    // QCOMPARE allows doubles a tiny relative difference, so sums such as 3.1 need not match bit
    // for bit.
    QCOMPARE(t.totalUnits, units);
    QCOMPARE(t.total(), total / 100.0);
}

void TestTotals::counting_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("counts");
    QTest::newRow("name") << R"({"productName":"Pen"})" << true;
    QTest::newRow("description only") << R"({"description":"Serial 42"})" << true;
    // QJsonValue::toString() gives an empty string for a number, so a numeric code needs its own
    // case.
    QTest::newRow("hsn as number") << R"({"hsnSac":8471})" << true;
    QTest::newRow("white space") << R"({"productName":"  ","description":"\t\n","hsnSac":" "})" << false;
    QTest::newRow("rate only") << R"({"rate":150,"quantity":1,"unit":"PCS"})" << false;
}

void TestTotals::counting()
{
    QFETCH(QString, item);
    QFETCH(bool, counts);
    QCOMPARE(lineCounts(json(item.toUtf8().constData())), counts);
}

void TestTotals::blankLine()
{
    const QJsonObject line = blankLineItem();
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-z]{8}$")).match(line.value("id").toString()).hasMatch());
    QCOMPARE(line.value("unit").toString(), QStringLiteral("PCS"));
    // isNull() is false for a missing key, so the key must be there with an explicit null. That
    // null lets the line take the payment's rate.
    QVERIFY(line.value("taxRate").isNull());
    QCOMPARE(line.value("quantity").toDouble(), 1.0);
    QCOMPARE(line.value("rate").toDouble(), 150.0);
    // Quantity and rate are preset, yet an untouched line must not count, or it would add 150 to
    // the subtotal.
    QVERIFY(!lineCounts(line));
    QVERIFY(blankLineItem().value("id") != line.value("id"));
}

void TestTotals::sampleBankDetails_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<bool>("sample");
    // The holder matches despite outer spaces and the bank despite its capitals, but the two are
    // needed together, as the third row shows.
    QTest::newRow("holder and bank") << R"({"accountName":" Northwind Creative ","bankName":"STATE BANK","bankAccountId":7})" << true;
    QTest::newRow("holder via accountHolderName") << R"({"accountHolderName":"northwind creative","bankName":"State Bank"})" << true;
    QTest::newRow("holder without the bank") << R"({"accountName":"Northwind Creative","bankName":"HDFC Bank"})" << false;
    QTest::newRow("account number") << R"({"accountNumber":" 9876543210 ","bankName":"HDFC"})" << true;
    QTest::newRow("upi") << R"({"upiId":"NorthWind@UPI"})" << true;
    QTest::newRow("real account") << R"({"accountName":"Sharma Traders","accountNumber":"50100012345678","upiId":"sharma@okhdfc","bankAccountId":3})" << false;
}

void TestTotals::sampleBankDetails()
{
    QFETCH(QString, payment);
    QFETCH(bool, sample);
    const QJsonObject p = json(payment.toUtf8().constData());
    QCOMPARE(isSampleBankDetails(p), sample);
    const QJsonObject scrubbed = scrubSampleBankDetails(p);
    // Details that are not sample data must come back unchanged, unknown keys included.
    if (!sample) {
        QCOMPARE(scrubbed, p);
        return;
    }
    // toString() is empty for a missing key too, so a field may be either blanked or removed.
    for (const char* key : {"accountName", "accountNumber", "bankName", "ifscCode", "branchName", "upiId"})
        QCOMPARE(scrubbed.value(QLatin1String(key)).toString(), QString());
    QCOMPARE(scrubbed.value("bankAccountId"), p.value("bankAccountId"));
    QCOMPARE(scrubbed.value("accountHolderName"), p.value("accountHolderName"));
    // The kept accountHolderName can still be the sample one; emptying bankName breaks the pair,
    // so a second pass finds nothing.
    QVERIFY(!isSampleBankDetails(scrubbed));
}

QTEST_APPLESS_MAIN(TestTotals)
#include "tst_totals.moc"
