/*
 * Checks how numbers and dates become Indian display text: a last group of three digits and then
 * groups of two, halves rounded away from zero, dates as day/month/year. money() runs once per row
 * of money_data() and puts the same value through four formatters, so a row pins the rupee and the
 * plain forms together. jsonValues() and dates() pass JSON values instead, including null and text
 * that can't be read. The expected dates hold in the Asia/Kolkata zone, which must be set before
 * the program starts.
 */
#include "format/Format.h"

#include <QJsonValue>
#include <QTest>

#include <cmath>
#include <limits>

using namespace qv;

class TestFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void money_data();
    void money();
    void jsonValues();
    void dates();
    void today();
};

void TestFormat::money_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("rupees");
    QTest::addColumn<QString>("rupeesWhole");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("whole");

    // U+20B9 is the rupee sign, given by its code point so that the rows don't depend on the
    // encoding of the source file.
    const QString r = QString(QChar(0x20B9));
    QTest::newRow("grouping") << 1234567.891 << r + "12,34,567.89" << r + "12,34,568" << "12,34,567.89" << "12,34,568";
    QTest::newRow("zero") << 0.0 << r + "0.00" << r + "0" << "0.00" << "0";
    QTest::newRow("half whole") << 0.5 << r + "0.50" << r + "1" << "0.50" << "1";
    QTest::newRow("thousand") << 1000.0 << r + "1,000.00" << r + "1,000" << "1,000.00" << "1,000";
    QTest::newRow("lakh") << 100000.0 << r + "1,00,000.00" << r + "1,00,000" << "1,00,000.00" << "1,00,000";
    QTest::newRow("half up amount") << 1234567.5 << r + "12,34,567.50" << r + "12,34,568" << "12,34,567.50" << "12,34,568";
    QTest::newRow("0.005") << 0.005 << r + "0.01" << r + "0" << "0.01" << "0";
    // In binary 2.675 is stored as slightly less (2.67499...), so rounding the stored value would
    // give 2.67. The expected 2.68 rounds the decimal figure as typed.
    QTest::newRow("2.675") << 2.675 << r + "2.68" << r + "3" << "2.68" << "3";
    // Rounding the paise carries into the rupees: 12,34,567.995 becomes 12,34,568.00. In the next
    // row the carry also adds a digit, and with it a comma.
    QTest::newRow("carry") << 1234567.995 << r + "12,34,568.00" << r + "12,34,568" << "12,34,568.00" << "12,34,568";
    QTest::newRow("999.995") << 999.995 << r + "1,000.00" << r + "1,000" << "1,000.00" << "1,000";
    QTest::newRow("ten lakh crore") << 1e12 << r + "10,00,00,00,00,000.00" << r + "10,00,00,00,00,000"
                                    << "10,00,00,00,00,000.00" << "10,00,00,00,00,000";
    QTest::newRow("negative") << -1234.0 << "-" + r + "1,234.00" << "-" + r + "1,234" << "-1,234.00" << "-1,234";
    QTest::newRow("negative half") << -2.5 << "-" + r + "2.50" << "-" + r + "3" << "-2.50" << "-3";
    // A value that rounds to zero loses its minus sign, so "-0.00" must not appear.
    QTest::newRow("negative to zero") << -0.001 << r + "0.00" << r + "0" << "0.00" << "0";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << r + "0.00" << r + "0" << "0.00" << "0";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << r + "0.00" << r + "0" << "0.00" << "0";
    QTest::newRow("small") << 12.3 << r + "12.30" << r + "12" << "12.30" << "12";
}

void TestFormat::money()
{
    QFETCH(double, value);
    QFETCH(QString, rupees);
    QFETCH(QString, rupeesWhole);
    QFETCH(QString, amount);
    QFETCH(QString, whole);
    QCOMPARE(formatRupees(value), rupees);
    QCOMPARE(formatRupeesWhole(value), rupeesWhole);
    QCOMPARE(formatAmount(value), amount);
    QCOMPARE(formatWholeNumber(value), whole);
}

void TestFormat::jsonValues()
{
    const QString r = QString(QChar(0x20B9));
    QCOMPARE(formatRupees(QJsonValue()), r + "0.00");
    QCOMPARE(formatRupees(QJsonValue(QJsonValue::Undefined)), r + "0.00");
    QCOMPARE(formatRupees(QJsonValue(QString())), r + "0.00");
    QCOMPARE(formatRupees(QJsonValue(QStringLiteral("abc"))), r + "0.00");
    QCOMPARE(formatRupees(QJsonValue(QStringLiteral("1500.5"))), r + "1,500.50");
    QCOMPARE(formatAmount(QJsonValue(1000)), QStringLiteral("1,000.00"));
    QCOMPARE(formatWholeNumber(QJsonValue(2.5)), QStringLiteral("3"));
    // Quantities keep their fraction: 2.5 kg is not 3 kg.
    const std::pair<double, const char*> quantities[] = {{2.5, "2.5"}, {125000, "1,25,000"}, {1234567.125, "12,34,567.125"},
        {0.0004, "0"}, {-0.25, "-0.25"}, {3, "3"}};
    // Up to three decimals survive (1234567.125), 0.0004 comes out as 0, and no trailing zeros are
    // added.
    for (const auto& [q, text] : quantities)
        QCOMPARE(formatQuantity(q), QString::fromLatin1(text));
}

void TestFormat::dates()
{
    // Tests run with TZ=Asia/Kolkata (UTC+05:30).
    QCOMPARE(formatDateIN(QJsonValue(QStringLiteral("2026-04-20T10:15:12Z"))), QStringLiteral("20/4/2026"));
    // 20:00 UTC plus 5:30 is 01:30 on the next day, so the printed day moves from the 19th to the
    // 20th.
    QCOMPARE(formatDateIN(QJsonValue(QStringLiteral("2026-04-19T20:00:00.000Z"))), QStringLiteral("20/4/2026"));
    QCOMPARE(formatDateIN(QJsonValue(QStringLiteral("2026-04-05"))), QStringLiteral("5/4/2026"));
    QCOMPARE(formatDateTimeIN(QJsonValue(QStringLiteral("2026-04-20T10:15:12Z"))), QStringLiteral("20/4/2026, 3:45:12 pm"));
    QCOMPARE(formatDateTimeIN(QJsonValue(QStringLiteral("2026-04-19T18:30:05Z"))), QStringLiteral("20/4/2026, 12:00:05 am"));
    QCOMPARE(formatDateTimeIN(QJsonValue(QStringLiteral("2026-04-20T06:30:00Z"))), QStringLiteral("20/4/2026, 12:00:00 pm"));
    // Null counts as the start of the epoch, while text that is no date gives an empty string.
    QCOMPARE(formatDateIN(QJsonValue()), QStringLiteral("1/1/1970"));
    QCOMPARE(formatDateIN(QJsonValue(QStringLiteral("not a date"))), QString());
}

void TestFormat::today()
{
    const QString t = todayIso();
    QCOMPARE(t.size(), 10);
    // The day is the UTC one: at 03:00 in India on the 20th it is still 21:30 UTC on the 19th, and
    // todayIso() must then give the 19th.
    QCOMPARE(t, QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd")));
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
