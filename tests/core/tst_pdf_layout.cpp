/*
 * Checks the figures and measurements behind a printed document without drawing a page. JSON
 * records built by item(), payload() and kacha() go into the preparation functions, which merge
 * and clean the lines, share out the discount, group the tax and round the total. The other tests
 * cover the geometry: column widths, band and row heights, and the text widths on which wrapping
 * and truncation rest. Lengths are in millimetres, while font sizes and the width columns of the
 * text tables start from points and are converted with kMm.
 */
#include "pdf/DocumentLayout.h"
#include "pdf/TextMetrics.h"
#include "format/Format.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv::pdf;

namespace {

// An undefined tax rate leaves the key out, so the document's default rate applies. An explicit 0
// is stored and means untaxed, which is a different case.
QJsonObject item(const QString& name, double qty, double rate, QJsonValue taxRate = QJsonValue::Undefined)
{
    QJsonObject o{{"productName", name}, {"quantity", qty}, {"rate", rate}};
    if (!taxRate.isUndefined())
        o.insert("taxRate", taxRate);
    return o;
}

// The discount is an amount for the whole document, not a percentage, and the default rate serves
// items without one of their own.
QJsonObject payload(const QJsonArray& items, double discount = 0, QJsonValue defaultRate = 18)
{
    return {{"items", items}, {"payment", QJsonObject{{"taxRate", defaultRate}, {"discount", discount}}}};
}

// This document type selects the simple layout, which has no tax columns or tax groups.
QJsonObject kacha(QJsonObject doc)
{
    doc.insert("documentType", "kacha");
    return doc;
}

// Millimetres per point, about 0.3528.
constexpr double kMm = 25.4 / 72;

} // namespace

class TestPdfLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totals_data();
    void totals();
    void taxGroupsShareDiscount();
    void preparedLines();
    void columns_data();
    void columns();
    void bandAndRowHeights();
    void measuring();
    void wrapping_data();
    void wrapping();
    void truncation_data();
    void truncation();
};

void TestPdfLayout::totals_data()
{
    QTest::addColumn<QJsonObject>("doc");
    QTest::addColumn<bool>("taxLayout");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("roundOff");
    // Half the rate when a single rate applies, so 18 gives 9%. With several rates, no lines or
    // the simple layout the caption is the word Total.
    QTest::addColumn<QString>("caption");

    // Each half of the tax is 9% of 1000.34, or 90.03 after rounding, together 180.06. The sum
    // 1180.40 goes down to 1180, which leaves a round-off of -0.40.
    QTest::newRow("round down") << payload({item("A", 1, 1000.34)}) << true << 1000.34 << 180.06 << 1180.0 << -0.40 << "9%";
    QTest::newRow("half rounds up") << payload({item("A", 1, 1180.50, 0)}) << true << 1180.50 << 0.0 << 1181.0 << 0.50 << "0%";
    QTest::newRow("whole total") << payload({item("A", 2, 500)}) << true << 1000.0 << 180.0 << 1180.0 << 0.0 << "9%";
    QTest::newRow("two rates") << payload({item("A", 1, 100, 5), item("B", 1, 100, 12)}) << true << 200.0 << 17.0 << 217.0 << 0.0 << "Total";
    // A takes the default 18% and B stays at 0%, so the tax is 18 on a taxable 200. The zero still
    // counts as a second rate for the caption.
    QTest::newRow("default rate, explicit zero") << payload({item("A", 1, 100), item("B", 1, 100, 0)}) << true << 200.0 << 18.0 << 218.0 << 0.0 << "Total";
    QTest::newRow("no rate anywhere") << payload({item("A", 1, 100)}, 0, QJsonValue::Null) << true << 100.0 << 0.0 << 100.0 << 0.0 << "0%";
    // A discount larger than the bill stops at zero instead of turning the total negative, yet the
    // tax group remains and keeps its 9% caption.
    QTest::newRow("discount beyond total") << payload({item("A", 1, 100)}, 500) << true << 0.0 << 0.0 << 0.0 << 0.0 << "9%";
    QTest::newRow("no lines") << payload({}) << true << 0.0 << 0.0 << 0.0 << 0.0 << "Total";
    // 3 * 33.33 = 99.99, less 10 is 89.99, rounded to 90 with 0.01 as round-off. The default tax
    // rate in the payload has no effect.
    QTest::newRow("simple layout ignores tax") << kacha(payload({item("A", 3, 33.33)}, 10)) << false << 89.99 << 0.0 << 90.0 << 0.01 << "Total";
    QTest::newRow("simple discount beyond total") << kacha(payload({item("A", 1, 10)}, 50)) << false << 0.0 << 0.0 << 0.0 << 0.0 << "Total";
}

void TestPdfLayout::totals()
{
    QFETCH(QJsonObject, doc);
    QFETCH(bool, taxLayout);
    QFETCH(double, taxable);
    QFETCH(double, tax);
    QFETCH(double, total);
    QFETCH(double, roundOff);
    QFETCH(QString, caption);
    const auto t = documentTotals(doc);
    QCOMPARE(t.groups.isEmpty(), !taxLayout || doc["items"].toArray().isEmpty());
    QVERIFY(qAbs(t.taxableAmount - taxable) < 1e-9);
    QVERIFY(qAbs(t.taxTotal - tax) < 1e-9);
    QCOMPARE(t.total, total);
    QCOMPARE(t.roundOff, roundOff);
    // Comparing numbers cannot tell -0.0 from 0.0, but the printed text could show a stray minus
    // sign, so the sign is checked on the formatted amount.
    QCOMPARE(qv::formatAmount(t.roundOff).startsWith('-'), roundOff < 0);
    QCOMPARE(t.cgstCaption, caption);
    QCOMPARE(t.sgstCaption, caption);
}

void TestPdfLayout::taxGroupsShareDiscount()
{
    // Lines of 300 (18%), 100 (5%) and 200 (18%) with a document discount of 60: each line bears 10%,
    // and the summary has one row per HSN/SAC code and rate.
    QJsonObject a = item("A", 1, 300, 18), b = item("B", 2, 50, 5), c = item("C", 1, 200, 18);
    a.insert("hsnSac", "");
    b.insert("hsnSac", " 9983 ");
    c.insert("hsnSac", "8471");
    const auto doc = prepareDocument(payload({a, b, c}, 60));
    const auto& t = doc.totals;
    // A and C share the 18% rate but not the code, so they stay apart. The groups keep the order
    // of the lines rather than being sorted: 9983 comes before 8471.
    QCOMPARE(t.groups.size(), 3);
    QCOMPARE(t.groups[0].taxRate, 18.0);
    // An empty code is shown as a dash, and the blanks around 9983 are trimmed before grouping.
    QCOMPARE(t.groups[0].hsnSac, QStringLiteral("-"));
    // 300 less its 10% share is 270, and 9% of that is 24.3 for each half of the tax.
    QCOMPARE(t.groups[0].taxableValue, 270.0);
    QCOMPARE(t.groups[0].cgstAmount, 24.3);
    QCOMPARE(t.groups[0].cgstRate, 9.0);
    QCOMPARE(t.groups[1].hsnSac, QStringLiteral("9983"));
    QCOMPARE(percentText(t.groups[1].cgstRate), QStringLiteral("2.5%"));
    QCOMPARE(t.groups[1].taxAmount, 4.5);
    QCOMPARE(t.groups[2].hsnSac, QStringLiteral("8471"));
    QCOMPARE(t.groups[2].taxableValue, 180.0);
    QCOMPARE(t.taxableAmount, 540.0);
    QCOMPARE(t.grossTaxable, 600.0);
    QCOMPARE(t.discountOnTaxable, 60.0);
    QCOMPARE(t.total, 626.0); // 540 + 48.6 + 4.5 + 32.4 = 625.5, halves upward
    QCOMPARE(t.roundOff, 0.5);
    QCOMPARE(t.cgstCaption, QStringLiteral("Total")); // two rates
    // The line's figures are after its share of the discount, and add up to the line total.
    QCOMPARE(doc.lines[0].taxableValue, 270.0);
    QCOMPARE(doc.lines[0].taxAmount, 48.6);
    // 270 + 48.6 = 318.6.
    QCOMPARE(doc.lines[0].amount, 318.6);
    QCOMPARE(t.totalQuantity, 4.0);
}

void TestPdfLayout::preparedLines()
{
    QJsonArray items{
        QJsonObject{{"productName", "  "}, {"description", " First line \n\n second \r\n third "}, {"quantity", "2"}},
        QJsonObject{{"productName", ""}, {"description", " "}, {"hsnSac", ""}}, // not printed
        QJsonObject{{"productName", "Pen"}, {"description", "blue"}, {"unit", " "}, {"rate", 10}, {"mrp", 12}, {"quantity", 5},
            {"customFields", QJsonArray{QJsonObject{{"label", " Colour "}, {"value", "Red"}}, QJsonObject{{"label", "Size"}, {"value", " "}},
                                 QJsonObject{{"label", "COLOUR"}, {"value", " Blue "}}, QJsonObject{{"label", "Batch"}, {"value", "B1"}}}}},
        QJsonObject{{"hsnSac", " 4820 "}, {"unit", "box"}, {"customFields", QJsonArray{QJsonObject{{"label", "size"}, {"value", "L"}}}}},
    };
    const auto lines = prepareLines(payload(items));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].title, QStringLiteral("First line"));
    QCOMPARE(lines[0].detailLines, (QStringList{"second", "third"}));
    QCOMPARE(lines[0].quantity, 2.0);
    QCOMPARE(lines[0].unit, QStringLiteral("PCS"));
    QCOMPARE(lines[1].title, QStringLiteral("Pen"));
    QCOMPARE(lines[1].detailLines, QStringList{"blue"});
    QCOMPARE(lines[1].custom.size(), 2);
    QCOMPARE(lines[1].customValue("colour"), QStringLiteral("Blue"));
    QCOMPARE(lines[2].title, QString());
    QCOMPARE(lines[2].hsnSac, QStringLiteral("4820"));
    QCOMPARE(lines[2].unit, QStringLiteral("box"));
    // Columns are gathered over all lines in order of first appearance, with the first spelling as
    // heading. Size comes last because only the final item has a value for it.
    const auto cols = customColumns(lines);
    QCOMPARE(cols.size(), 3);
    QCOMPARE(cols[0].heading, QStringLiteral("Colour"));
    QCOMPARE(cols[1].heading, QStringLiteral("Batch"));
    QCOMPARE(cols[2].heading, QStringLiteral("size"));
    // (12 - 10) * 5 = 10; the other items give no mrp and add nothing.
    QCOMPARE(documentTotals(payload(items)).savings, 10.0);
}

void TestPdfLayout::columns_data()
{
    QTest::addColumn<bool>("taxLayout");
    QTest::addColumn<int>("custom");
    QTest::addColumn<bool>("discount");
    QTest::addColumn<double>("itemWidth");
    QTest::addColumn<double>("customWidth");
    QTest::addColumn<int>("count");
    // The columns share 194 mm, and Item gets what the others leave. A discount column costs it 14
    // mm: 76 - 14 = 62.
    QTest::newRow("tax") << true << 0 << false << 76.0 << 0.0 << 8;
    QTest::newRow("tax, discount") << true << 0 << true << 62.0 << 0.0 << 9;
    QTest::newRow("tax, two custom") << true << 2 << false << 50.0 << 13.0 << 10;
    // Five custom columns at the usual 13 mm would need 65 of the 62 mm left. They shrink to 7.6
    // mm, 38 in all, so that Item still has 24.
    QTest::newRow("tax, five custom, discount") << true << 5 << true << 24.0 << 7.6 << 14;
    QTest::newRow("simple") << false << 0 << false << 102.0 << 0.0 << 5;
    QTest::newRow("simple, discount, three custom") << false << 3 << true << 46.0 << 14.0 << 9;
    // At 14 mm each, six columns would leave Item only 18 of its 102 mm; at 12 mm it has 30.
    QTest::newRow("simple, six custom") << false << 6 << false << 30.0 << 12.0 << 11;
}

void TestPdfLayout::columns()
{
    QFETCH(bool, taxLayout);
    QFETCH(int, custom);
    QFETCH(bool, discount);
    QFETCH(double, itemWidth);
    QFETCH(double, customWidth);
    QFETCH(int, count);
    QList<CustomColumn> cc;
    for (int i = 0; i < custom; ++i)
        cc.append({QString::number(i), QString::number(i)});
    const auto cols = itemColumns(taxLayout, cc, discount);
    QCOMPARE(cols.size(), count);
    QCOMPARE(cols.first().x, 8.0);
    // The last column has to end at 202 mm, 8 mm short of the edge of a 210 mm page, which mirrors
    // the left margin.
    QVERIFY(qAbs(cols.last().right() - 202) < 1e-9);
    QCOMPARE(cols[1].width, itemWidth);
    for (const auto& c : cols) {
        if (c.kind == ColumnKind::Custom)
            QVERIFY(qAbs(c.width - customWidth) < 1e-9);
    }
    QStringList headings;
    // Custom columns are left out, so this compares the order of the fixed ones, while the count
    // above covers the total.
    for (const auto& c : cols)
        if (c.kind != ColumnKind::Custom)
            headings << c.heading;
    QStringList expected = taxLayout ? QStringList{"#", "Item", "HSN/SAC", "Rate / Item", "Qty", "Taxable Value", "Tax Amount", "Amount"}
                                     : QStringList{"#", "Item", "Rate / Item", "Qty", "Amount"};
    if (discount)
        expected.insert(expected.indexOf("Qty"), "Disc.");
    QCOMPARE(headings, expected);
}

void TestPdfLayout::bandAndRowHeights()
{
    // 34 mm is the least height in these cases; taller content is rounded up to whole millimetres.
    QCOMPARE(companyBandHeight(1, 1, false), 34.0);
    QCOMPARE(companyBandHeight(2, 3, true), 44.0); // ceil(10.5 + 9.2 + 4 + 10.8 + 9 = 43.5)
    QCOMPARE(customerBandHeight(1, 0), 34.0);
    QCOMPARE(customerBandHeight(1, 1), 35.0); // 34.2 rounds up
    QCOMPARE(customerBandHeight(1, 2), 38.0);
    QCOMPARE(customerBandHeight(5, 5), 67.0);
    // A row takes 8 mm plus 3.1 for each detail line, with a minimum of 9: two lines give 14.2.
    // Unlike the bands, it is not rounded to whole millimetres.
    QCOMPARE(itemRowHeight(0), 9.0);
    QCOMPARE(itemRowHeight(1), 11.1);
    QCOMPARE(itemRowHeight(2), 14.2);
    QCOMPARE(itemRowHeight(5), 23.5);
}

void TestPdfLayout::measuring()
{
    // Helvetica: "Hello" = 722 + 556 + 222 + 222 + 556 = 2278 units; bold 722 + 556 + 278 + 278 + 611 = 2445.
    QCOMPARE(textWidth("Hello", {false, 10}), 22.78 * kMm);
    QCOMPARE(textWidth("Hello", {true, 10}), 24.45 * kMm);
    QCOMPARE(textWidth("", {false, 10}), 0.0);
    QCOMPARE(textWidth(QString::fromUtf8("é—"), {false, 10}), (5.56 + 10.0) * kMm);
    // Helvetica's standard widths do not cover this script, so no exact figure is expected, only
    // that the text is not measured as zero.
    QVERIFY(textWidth(QString::fromUtf8("राम"), {false, 10}) > 0);
}

void TestPdfLayout::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // in em of a 10 pt font (3.5278 mm)
    QTest::addColumn<QStringList>("lines");
    // "aaa" = 1.668 em, "aaa aaa" = 3.614 em.
    QTest::newRow("empty") << "" << 5.0 << QStringList{""};
    QTest::newRow("fits") << "aaa aaa" << 3.614 << QStringList{"aaa aaa"};
    QTest::newRow("greedy") << "aaa aaa aaa" << 3.7 << QStringList{"aaa aaa", "aaa"};
    // A thousandth of an em less than the text needs is enough to force the break, and the space
    // at the break is dropped.
    QTest::newRow("just over") << "aaa aaa" << 3.613 << QStringList{"aaa", "aaa"};
    QTest::newRow("explicit breaks") << "aaa\n\naaa" << 5.0 << QStringList{"aaa", "", "aaa"};
    QTest::newRow("long word broken") << "aaaaaaaa" << 1.7 << QStringList{"aaa", "aaa", "aa"};
    // A word too long for any line starts in the room left on the current one: "a a" takes 1.39
    // em, and one more letter would make 1.946, over the 1.7 allowed.
    QTest::newRow("long word fills line") << "a aaaaaa" << 1.7 << QStringList{"a a", "aaa", "aa"};
}

void TestPdfLayout::wrapping()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    const TextStyle style{false, 10};
    const double mm = width * 10 * kMm;
    // The tiny allowance keeps a text that fits exactly from being broken by a floating-point
    // error in the conversion.
    const auto wrapped = wrapText(text, style, mm + 1e-9);
    QCOMPARE(wrapped, lines);
    for (const auto& l : wrapped)
        QVERIFY(textWidth(l, style) <= mm + 1e-9);
}

void TestPdfLayout::truncation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // em of 10 pt
    QTest::addColumn<QString>("result");
    // "..." = 0.834 em, "a" = 0.556 em.
    QTest::newRow("fits") << "aaa" << 1.668 << "aaa";
    // One letter and the dots take 1.39 em; a second letter would need 1.946, more than 1.9.
    QTest::newRow("cut") << "aaaa" << 1.9 << "a...";
    QTest::newRow("two kept") << "aaaa" << 1.946 << "aa...";
    // The dots alone would fit, but not with even one letter, since 0.834 + 0.556 = 1.39. The
    // result is then empty rather than bare dots.
    QTest::newRow("nothing left") << "aaaa" << 1.3 << "";
}

void TestPdfLayout::truncation()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QString, result);
    QCOMPARE(truncateText(text, {false, 10}, width * 10 * kMm + 1e-9), result);
}

// Starts a GUI application, unlike the other three test programs, so a platform plugin must be
// available even where there is no display.
QTEST_MAIN(TestPdfLayout)
#include "tst_pdf_layout.moc"
