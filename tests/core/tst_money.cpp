/*
 * Checks how rupee amounts are read, rounded and converted to whole paise, from doubles, from
 * strict text and from what people type into forms. Each table pairs an input with its expected
 * result, and the test of the same name without _data reads one row at a time. An empty optional
 * stands for refused input, which keeps it apart from a real zero. Halves go away from zero and
 * are judged on the decimal as written, not on its binary neighbour.
 */
#include "format/Decimal.h"
#include "format/Money.h"

#include <QTest>

#include <limits>
#include <optional>

using namespace qv;

using Paise = std::optional<qint64>;
// Registers the optional with Qt's meta-type system, through which QTest stores a column's values
// and QFETCH gets them back by type.
Q_DECLARE_METATYPE(Paise)

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromNumber_data();
    void fromNumber();
    void fromText_data();
    void fromText();
    void backToRupees();
    void typed_data();
    void typed();
    void rounding_data();
    void rounding();
};

void TestMoney::fromNumber_data()
{
    QTest::addColumn<double>("rupees");
    QTest::addColumn<Paise>("paise");
    const double inf = std::numeric_limits<double>::infinity();

    // 10.005 rupees is 1000.5 paise and has to give 1001. Multiplying the stored double by 100 and
    // rounding would depend on its binary error, so the shortest decimal form has to decide.
    QTest::newRow("half paisa as written, though the double lies below") << 10.005 << Paise(1001);
    QTest::newRow("negative half away from zero") << -10.005 << Paise(-1001);
    QTest::newRow("binary noise of 0.29") << 0.29 << Paise(29);
    // 999.9 paise rounds to 1000, so the carry runs through both decimals into the whole rupees.
    QTest::newRow("carry into rupees") << 9.999 << Paise(1000);
    QTest::newRow("below half a paisa") << 0.0049 << Paise(0);
    QTest::newRow("tiny") << 1e-9 << Paise(0);
    QTest::newRow("whole") << 1180.0 << Paise(118000);
    QTest::newRow("large and exact") << 1e15 << Paise(100000000000000000LL);
    // 1e17 rupees would be 1e19 paise, beyond the qint64 limit of about 9.22e18. The result is
    // empty rather than wrapped or clamped, while the row above, at 1e17 paise, still fits.
    QTest::newRow("too large for paise") << 1e17 << Paise();
    QTest::newRow("infinite") << inf << Paise();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << Paise();
}

void TestMoney::fromNumber()
{
    QFETCH(double, rupees);
    QFETCH(Paise, paise);
    QCOMPARE(paiseFromRupees(rupees), paise);
}

void TestMoney::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Paise>("paise");

    QTest::newRow("half paisa") << "10.005" << Paise(1001);
    QTest::newRow("blanks and sign") << " -3 " << Paise(-300);
    QTest::newRow("exponent") << "1e3" << Paise(100000);
    QTest::newRow("plus, no whole part") << "+.25" << Paise(25);
    QTest::newRow("trailing point") << "5." << Paise(500);
    // Read through a double this text would become 0.005 and then round up to 1 paisa. Rounding
    // the digits themselves once gives 0.
    QTest::newRow("no double rounding") << "0.0049999999999999999999" << Paise(0);
    // An exponent too small for a double is still a valid number and rounds to zero, whereas the
    // too large 1e40 further down is refused.
    QTest::newRow("vanishing exponent") << "1e-400" << Paise(0);
    QTest::newRow("empty") << "" << Paise();
    QTest::newRow("blank") << "  " << Paise();
    QTest::newRow("word") << "abc" << Paise();
    // This strict reader takes no grouping commas; the readers for typed input tested by typed()
    // accept the same text as 1000.
    QTest::newRow("grouping comma") << "1,000" << Paise();
    QTest::newRow("two points") << "1.2.3" << Paise();
    QTest::newRow("trailing letters") << "12abc" << Paise();
    QTest::newRow("hexadecimal") << "0x10" << Paise();
    QTest::newRow("bare exponent") << "1e" << Paise();
    QTest::newRow("sign only") << "-" << Paise();
    QTest::newRow("infinity") << "Infinity" << Paise();
    QTest::newRow("too large") << "1e40" << Paise();
}

void TestMoney::fromText()
{
    QFETCH(QString, text);
    QFETCH(Paise, paise);
    QCOMPARE(paiseFromRupees(text), paise);
}

void TestMoney::backToRupees()
{
    QCOMPARE(rupeesFromPaise(12345), 123.45);
    QCOMPARE(rupeesFromPaise(-1001), -10.01);
    // The first argument holds the digits and the second the number of decimals, so 1845 with 3
    // means 1.845.
    QCOMPARE(decimal::toDouble(1845, 3), 1.845); // the nearest double, not 1845 / 1000 rounded twice
    QCOMPARE(decimal::toDouble(-5, 0), -5.0);
    QCOMPARE(decimal::toDouble(0, 16), 0.0);
}

using Number = std::optional<double>;
Q_DECLARE_METATYPE(Number)

// What people type into amount and quantity fields: one reading for every form.
void TestMoney::typed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Number>("amount");
    QTest::addColumn<Number>("quantity");
    // The three columns are three readings of one text: rounded to 2 decimals, rounded to 6, and
    // taken only if 2 decimals hold it without loss.
    QTest::addColumn<Number>("exactAmount"); // more decimals than a paisa refused

    QTest::newRow("plain") << "1499" << Number(1499) << Number(1499) << Number(1499);
    QTest::newRow("blanks and sign") << " -12.5 " << Number(-12.5) << Number(-12.5) << Number(-12.5);
    // The same text gives 10.01 as an amount and 10.005 as a quantity, and is refused where a
    // third decimal is not allowed.
    QTest::newRow("half paisa as written") << "10.005" << Number(10.01) << Number(10.005) << Number();
    QTest::newRow("negative half away from zero") << "-2.675" << Number(-2.68) << Number(-2.675) << Number();
    // Only decimals that change the value count as extra, so four written places pass the
    // two-decimal limit here.
    QTest::newRow("trailing zeros are no extra decimals") << "2.3500" << Number(2.35) << Number(2.35) << Number(2.35);
    QTest::newRow("quantity to a millionth") << "1.2345678" << Number(1.23) << Number(1.234568) << Number();
    QTest::newRow("international grouping") << "1,234,567.89" << Number(1234567.89) << Number(1234567.89) << Number(1234567.89);
    // The last group has three digits and those before it two. Groups of three throughout are
    // taken as well, but sizes that fit neither pattern are refused, as in 1,23,4567.
    QTest::newRow("Indian grouping") << "12,34,567.89" << Number(1234567.89) << Number(1234567.89) << Number(1234567.89);
    QTest::newRow("one group") << "1,000" << Number(1000) << Number(1000) << Number(1000);
    // A comma followed by a single digit is no group. Refusing it avoids reading a decimal comma
    // as 15.
    QTest::newRow("decimal comma") << "1,5" << Number() << Number() << Number();
    QTest::newRow("groups of mixed sizes") << "1,23,4567" << Number() << Number() << Number();
    QTest::newRow("comma in the fraction") << "1.234,5" << Number() << Number() << Number();
    QTest::newRow("leading comma") << ",100" << Number() << Number() << Number();
    QTest::newRow("exponent") << "1e3" << Number(1000) << Number(1000) << Number(1000);
    QTest::newRow("empty") << "" << Number() << Number() << Number();
    QTest::newRow("blank") << "   " << Number() << Number() << Number();
    QTest::newRow("infinity") << "inf" << Number() << Number() << Number();
    QTest::newRow("not a number") << "nan" << Number() << Number() << Number();
    QTest::newRow("rupee sign") << QString::fromUtf8("₹12") << Number() << Number() << Number();
    QTest::newRow("words") << "12 rupees" << Number() << Number() << Number();
}

void TestMoney::typed()
{
    QFETCH(QString, text);
    QFETCH(Number, amount);
    QFETCH(Number, quantity);
    QFETCH(Number, exactAmount);
    QCOMPARE(readAmount(text), amount);
    QCOMPARE(readQuantity(text), quantity);
    QCOMPARE(readNumber(text, kAmountDecimals, ExtraDecimals::Refuse), exactAmount);
}

void TestMoney::rounding_data()
{
    QTest::addColumn<double>("rupees");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("rounded");
    // The amount left after the percentage is taken off, itself rounded to the paisa.
    QTest::addColumn<double>("less");

    // The doubles nearest 0.575 and 1.025 lie below them: rounding in binary gives 0.57 and 1.02.
    QTest::newRow("1.15 at 50%") << 1.15 << 50.0 << 1.15 << 0.58;
    QTest::newRow("2.05 at 50%") << 2.05 << 50.0 << 2.05 << 1.03;
    QTest::newRow("half a paisa rounds up") << 0.575 << 0.0 << 0.58 << 0.58;
    QTest::newRow("negative rounds away from zero") << -0.575 << 0.0 << -0.58 << -0.58;
    QTest::newRow("no discount") << 250.0 << 0.0 << 250.0 << 250.0;
    QTest::newRow("whole percent") << 250.0 << 10.0 << 250.0 << 225.0;
    QTest::newRow("fractional percent") << 999.99 << 12.5 << 999.99 << 874.99; // 874.991 25
    QTest::newRow("all of it") << 80.0 << 100.0 << 80.0 << 0.0;
    // The result is not held at zero: 80 less 150% is 80 - 120 = -40, so a caller that needs a
    // floor has to set one.
    QTest::newRow("beyond all of it") << 80.0 << 150.0 << 80.0 << -40.0;
    QTest::newRow("binary noise of a sum") << 0.1 + 0.2 << 0.0 << 0.3 << 0.3;
}

void TestMoney::rounding()
{
    QFETCH(double, rupees);
    QFETCH(double, percent);
    QFETCH(double, rounded);
    QFETCH(double, less);
    QCOMPARE(roundRupees(rupees), rounded);
    QCOMPARE(lessPercent(rupees, percent), less);
    // Infinity comes back unchanged from rounding, unlike the conversion to paise, which gives an
    // empty result. The check does not depend on the row and is repeated for each.
    QCOMPARE(roundRupees(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

// No application object exists during these tests, so the functions under test must not come to
// depend on one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
