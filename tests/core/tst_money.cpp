#include "format/Decimal.h"
#include "format/Money.h"

#include <QTest>

#include <limits>
#include <optional>

using namespace qv;

using Paise = std::optional<qint64>;
// Test data columns store their values by metatype, so the optional has to be known to that system
// before addColumn<Paise>() and QFETCH can use it.
Q_DECLARE_METATYPE(Paise)

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromNumber_data();
    void fromNumber();
    void fromText_data();
    void fromText();
    void backToRupees();
};

void TestMoney::fromNumber_data()
{
    QTest::addColumn<double>("rupees");
    QTest::addColumn<Paise>("paise");
    const double inf = std::numeric_limits<double>::infinity();

    // Rounding the stored binary value would give 1000, one paisa short of the amount as written.
    QTest::newRow("half paisa as written, though the double lies below") << 10.005 << Paise(1001);
    QTest::newRow("negative half away from zero") << -10.005 << Paise(-1001);
    // 0.29 * 100 comes out just under 29 in floating point, so cutting off the fraction would lose
    // a paisa.
    QTest::newRow("binary noise of 0.29") << 0.29 << Paise(29);
    QTest::newRow("carry into rupees") << 9.999 << Paise(1000);
    QTest::newRow("below half a paisa") << 0.0049 << Paise(0);
    QTest::newRow("tiny") << 1e-9 << Paise(0);
    QTest::newRow("whole") << 1180.0 << Paise(118000);
    // 1e15 rupees are 1e17 paise, well inside the qint64 limit of about 9.22e18. The next row
    // needs 1e19 and so has no result.
    QTest::newRow("large and exact") << 1e15 << Paise(100000000000000000LL);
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
    // Going through a double first would turn this text into 0.005 and round it up to 1 paisa. The
    // digits themselves must decide.
    QTest::newRow("no double rounding") << "0.0049999999999999999999" << Paise(0);
    // Too small for a double, yet a well-formed number, so the result is zero and not an empty
    // optional.
    QTest::newRow("vanishing exponent") << "1e-400" << Paise(0);
    QTest::newRow("empty") << "" << Paise();
    QTest::newRow("blank") << "  " << Paise();
    QTest::newRow("word") << "abc" << Paise();
    // Grouped text is refused whole. Reading it up to the comma would silently turn a thousand
    // rupees into one.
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
    // The arguments are an integer and its number of decimal places: 1845 with 3 places is 1.845.
    QCOMPARE(decimal::toDouble(1845, 3), 1.845); // the nearest double, not 1845 / 1000 rounded twice
    QCOMPARE(decimal::toDouble(-5, 0), -5.0);
    QCOMPARE(decimal::toDouble(0, 16), 0.0);
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
