/*
 * Checks the spelling of amounts in Indian units, first for bare whole numbers and then for full
 * rupee-and-paise phrases. The two functions treat a negative value differently: the number
 * speller gives "Zero", the amount phrase says "Minus".
 */
#include "pdf/AmountWords.h"

#include <QJsonValue>
#include <QTest>

#include <limits>

using namespace qv;

class TestWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeNumbers_data();
    void wholeNumbers();
    void amounts_data();
    void amounts();
};

void TestWords::wholeNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("words");
    // The double parameter converts int literals such as 19 to the type of the column, which a row
    // would otherwise reject.
    const auto row = [](const char* name, double v, const char* w) { QTest::newRow(name) << v << QString::fromLatin1(w); };
    row("0", 0, "Zero");
    row("1", 1, "One");
    row("19", 19, "Nineteen");
    row("20", 20, "Twenty");
    row("21", 21, "Twenty One");
    row("40", 40, "Forty");
    row("99", 99, "Ninety Nine");
    row("100", 100, "One Hundred");
    row("101", 101, "One Hundred One");
    row("105", 105, "One Hundred Five");
    row("999", 999, "Nine Hundred Ninety Nine");
    row("1000", 1000, "One Thousand");
    row("2050", 2050, "Two Thousand Fifty");
    row("100000", 100000, "One Lakh");
    row("1200000", 1200000, "Twelve Lakh");
    row("9999999", 9999999, "Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine");
    row("10000000", 10000000, "One Crore");
    // The groups are 1 crore, 25 lakh, 5 thousand and 10; the empty hundreds are left out.
    row("12505010", 12505010, "One Crore Twenty Five Lakh Five Thousand Ten");
    row("999999999", 999999999, "Ninety Nine Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine");
    // The count of crores is itself spelled as a number, so it may pass 99: 1e9 / 1e7 = 100, and
    // 1e12 / 1e7 = 100000, "One Lakh".
    row("hundred crore", 1e9, "One Hundred Crore");
    row("hundred crore and one", 1000000001, "One Hundred Crore One");
    row("two thousand crore", 2e10, "Two Thousand Crore");
    row("one lakh crore", 1e12, "One Lakh Crore");
    row("fraction dropped", 42.99, "Forty Two");
    row("negative", -5, "Zero");
    row("nan", std::numeric_limits<double>::quiet_NaN(), "Zero");
}

void TestWords::wholeNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, words);
    QCOMPARE(numberToIndianWords(value), words);
    // The comparison above has already matched the result with words, so these rules hold for the
    // output too.
    QVERIFY(!words.contains(QLatin1Char('-')));
    QVERIFY(!words.contains(QLatin1String(" and ")));
}

void TestWords::amounts_data()
{
    QTest::addColumn<QJsonValue>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("crore") << QJsonValue(12505010) << "INR One Crore Twenty Five Lakh Five Thousand Ten Rupees Only.";
    QTest::newRow("zero") << QJsonValue(0) << "INR Zero Rupees Only.";
    // A default QJsonValue is null, and it reads as zero.
    QTest::newRow("missing") << QJsonValue() << "INR Zero Rupees Only.";
    QTest::newRow("paise") << QJsonValue(1180.5) << "INR One Thousand One Hundred Eighty Rupees and Fifty Paise Only.";
    QTest::newRow("one paisa") << QJsonValue(0.01) << "INR Zero Rupees and One Paise Only.";
    // 0.29 × 100 is 28.999999999999996 in binary, so cutting it off would lose a paisa.
    QTest::newRow("float noise") << QJsonValue(0.29) << "INR Zero Rupees and Twenty Nine Paise Only.";
    // 999.9 paise round to 1000, which must carry into the rupees and not come out as a hundred
    // paise.
    QTest::newRow("paise carry") << QJsonValue(9.999) << "INR Ten Rupees Only.";
    QTest::newRow("numeric text") << QJsonValue(QStringLiteral("250.75")) << "INR Two Hundred Fifty Rupees and Seventy Five Paise Only.";
    // The sign is spoken once, and both parts are then spelled from the absolute value.
    QTest::newRow("negative") << QJsonValue(-12.5) << "INR Minus Twelve Rupees and Fifty Paise Only.";
}

void TestWords::amounts()
{
    QFETCH(QJsonValue, amount);
    QFETCH(QString, words);
    QCOMPARE(amountInWords(amount), words);
}

QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"
