/*
 * Checks CSV reading and writing, first apart and then as a round trip. Parsing goes from file
 * bytes through fileText to text and through parseCsv to rows, while writing goes from JSON values
 * through csvCell or csvRow to csvFile. The rows fix the rules on quoting, line ends, blank rows
 * and trimming, and the last test shows that both directions agree on them.
 */
#include "csv/Csv.h"

#include <QJsonObject>
#include <QTest>

using namespace qv::csv;

using Rows = QList<QStringList>;
// QTest needs the type registered before it can serve as a data column.
Q_DECLARE_METATYPE(Rows)

class TestCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void cell_data();
    void cell();
    void fileTextDropsByteOrderMark();
    void exportImportRoundTrip();
};

void TestCsv::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("LF, final line end adds no row") << "a,b\n1,2\n" << false << Rows{{"a", "b"}, {"1", "2"}};
    QTest::newRow("CR LF, last line without end") << "a,b\r\n1,2" << false << Rows{{"a", "b"}, {"1", "2"}};
    QTest::newRow("lone CR") << "a\rb\r" << false << Rows{{"a"}, {"b"}};
    // The empty row between the two line ends is dropped, so only a and b remain.
    QTest::newRow("CR CR is two line ends") << "a\r\rb" << false << Rows{{"a"}, {"b"}};
    QTest::newRow("empty cells kept") << "a,,c,\n" << false << Rows{{"a", "", "c", ""}};
    QTest::newRow("quoted comma and line ends") << "\"x,y\",\"1\r\n2\",\"3\n4\"" << false << Rows{{"x,y", "1\r\n2", "3\n4"}};
    QTest::newRow("doubled quote inside quotes") << "\"say \"\"hi\"\"\",b" << false << Rows{{"say \"hi\"", "b"}};
    // The quote after ab opens quoting, so the comma before d is text. The next quote closes it,
    // and the comma after e splits again.
    QTest::newRow("quote mid-cell flips quoting") << "ab\"c,d\"e,f" << false << Rows{{"abc,de", "f"}};
    QTest::newRow("doubled quote outside quotes is empty") << "a\"\"b,c" << false << Rows{{"ab", "c"}};
    QTest::newRow("open quote runs to the end") << "a,\"b,c\nd" << false << Rows{{"a", "b,c\nd"}};
    // A row is dropped when all its cells are blank, even if it has commas, spaces or quoted empty
    // cells, and even with trimming off.
    QTest::newRow("blank rows dropped everywhere") << "\n , \r\nh1,h2\n\n,\n1,2\n\"\",\"\"\n" << false << Rows{{"h1", "h2"}, {"1", "2"}};
    QTest::newRow("cells untrimmed") << " a , b \n" << false << Rows{{" a ", " b "}};
    // Trimming applies to the finished cell, so blanks inside quotes go too.
    QTest::newRow("trimmed, quoted blanks included") << " a ,\" b \",c\t\n" << true << Rows{{"a", "b", "c"}};
    QTest::newRow("trimmed blank row dropped") << "\" \",\n x\n" << true << Rows{{"x"}};
    QTest::newRow("empty text") << "" << false << Rows{};
    QTest::newRow("only a line end") << "\r\n" << false << Rows{};
    // Removing the mark is the job of fileText; parseCsv treats it as part of the first cell.
    QTest::newRow("byte-order mark stays in the text") << QString(QChar(0xFEFF)) + "fullName\nA" << false
                                                        << Rows{{QString(QChar(0xFEFF)) + "fullName"}, {"A"}};
}

void TestCsv::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, trim);
    QFETCH(Rows, rows);
    QCOMPARE(parseCsv(text, {trim}), rows);
}

void TestCsv::cell_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("cell");

    QTest::newRow("null") << QJsonValue() << "";
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "";
    QTest::newRow("true") << QJsonValue(true) << "true";
    QTest::newRow("false") << QJsonValue(false) << "false";
    QTest::newRow("whole number") << QJsonValue(1250) << "1250";
    QTest::newRow("decimal") << QJsonValue(1250.5) << "1250.5";
    QTest::newRow("plain text") << QJsonValue("Asha Textiles") << "Asha Textiles";
    QTest::newRow("empty text") << QJsonValue("") << "";
    QTest::newRow("comma") << QJsonValue("Plot 7, Surat") << "\"Plot 7, Surat\"";
    QTest::newRow("quotes doubled") << QJsonValue("12\" pipe") << "\"12\"\" pipe\"";
    QTest::newRow("LF") << QJsonValue("line 1\nline 2") << "\"line 1\nline 2\"";
    QTest::newRow("CR") << QJsonValue("a\rb") << "\"a\rb\"";
    // Outer blanks alone do not cause quoting. They survive a round trip because parsing leaves
    // cells untrimmed unless asked.
    QTest::newRow("leading blank kept") << QJsonValue(" x ") << " x ";
}

void TestCsv::cell()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, cell);
    QCOMPARE(csvCell(value), cell);
}

void TestCsv::fileTextDropsByteOrderMark()
{
    // The literal is split before fullName because its f would otherwise be read as another hex
    // digit of \xBF. The last three bytes are UTF-8 for U+0905.
    QCOMPARE(fileText("\xEF\xBB\xBF" "fullName\r\n\xE0\xA4\x85"), QStringLiteral("fullName\r\n") + QChar(0x0905));
    QCOMPARE(fileText("a\xEF\xBB\xBF"), QStringLiteral("a") + QChar(0xFEFF)); // only a leading mark
    QCOMPARE(parseCsv(fileText("\xEF\xBB\xBF" "fullName\nA")).first().first(), QStringLiteral("fullName"));
}

void TestCsv::exportImportRoundTrip()
{
    const QList<QJsonValue> header{"fullName", "billingAddress", "notes", "tdsEnabled", "openingBalanceAmount"};
    // Puts quotes, a comma, both kinds of line end, a leading blank, a null, a boolean and a
    // decimal into one record. Types are not restored: everything returns as text, and null as an
    // empty cell.
    const QList<QJsonValue> record{" Kiran \"KM\" Mehra", "Flat 2,\r\nMG Road\nPune", QJsonValue(), true, 1500.25};
    const QByteArray file = csvFile({csvRow(header), csvRow(record)});
    QVERIFY(!file.startsWith("\xEF\xBB\xBF"));
    // Row ends separate rows and do not close the last one.
    QVERIFY(!file.endsWith("\r\n"));
    const Rows rows = parseCsv(fileText(file));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1], (QStringList{" Kiran \"KM\" Mehra", "Flat 2,\r\nMG Road\nPune", "", "true", "1500.25"}));
}

QTEST_APPLESS_MAIN(TestCsv)
#include "tst_csv.moc"
