/*
 * Checks the catalogue's logic without a window or a service: generated codes, Code 128 pictures,
 * label layout, and the way of items from a workbook or CSV file to request bodies and back. A
 * function ending in _data fills a table, and the test of the same name runs once for each row of
 * it, taking the values with QFETCH. Import is checked in stages: readImportRows turns a file into
 * rows of text, then importItems matches the headings to fields and builds the bodies. The round
 * trip sends the output of itemExportFile through both stages. Where a code depends on the clock,
 * a fixed time is passed in so that the exact result can be compared.
 */
#include "catalogue/Code128.h"
#include "catalogue/ItemImport.h"
#include "catalogue/LabelLayout.h"
#include "catalogue/Sku.h"
#include "catalogue/WorkbookReader.h"
#include "format/Format.h"

#include <ReadBarcode.h>

#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace qv::catalogue;

namespace {

// QUORVIX_FIXTURES_DIR must be defined by the build as a string literal, since it is joined to
// "/import/" at compile time.
QString fixture(const QString& name)
{
    return QStringLiteral(QUORVIX_FIXTURES_DIR "/import/") + name;
}

// Builds the expected custom fields in the given order. Values are stored as strings, so "-1.25"
// stays text and does not equal the number.
QJsonArray fields(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    QJsonArray out;
    for (const auto& [label, value] : entries)
        out.append(QJsonObject{{"label", label}, {"value", value}});
    return out;
}

// Renders an SVG picture and decodes it as a scanner would.
QString decodeSvg(const QByteArray& svg, QSize size)
{
    // One byte a pixel, which is the layout ZXing calls Lum.
    QImage image(size, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels; without the white ground the scanner could meet noise
    // around the bars.
    image.fill(Qt::white);
    QPainter painter(&image);
    QSvgRenderer(svg).render(&painter);
    // Painting must have ended before the pixels are read.
    painter.end();
    // The view points into the image and copies nothing, so the image must outlive the read.
    // QImage pads its rows to a multiple of four bytes, hence the explicit row length.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                int(image.bytesPerLine()));
    // Limited to Code 128, so a picture readable as some other kind of barcode does not pass.
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::Code128));
    // A failed read gives an empty string, which equals none of the codes in the table.
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

} // namespace

// The class has no data members, so no test depends on what another one left behind.
class TestCatalogueLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void generateSku_data();
    void generateSku();
    void code128_data();
    void code128();
    void code128Refusals();
    void labelContent();
    void labelCopies_data();
    void labelCopies();
    void labelGeometryFitsBarcode();
    void labelPages_data();
    void labelPages();
    void shortestNumbers_data();
    void shortestNumbers();
    void readImportRows_data();
    void readImportRows();
    void unreadableFiles_data();
    void unreadableFiles();
    void damagedWorkbooks();
    void aliases_data();
    void aliases();
    void yesText_data();
    void yesText();
    void customFields_data();
    void customFields();
    void importBodiesFromCsv();
    void importHeaderRules();
    void exportImportRoundTrip();
    void messagesAndFileName();
};

// The prefix is made of the first three ASCII letters or digits, in capitals. In "çafé 1" the ç,
// the é and the blank drop out, which leaves AF1. Digits of other scripts do not count, and a name
// with nothing usable gets ITM.
void TestCatalogueLogic::generateSku_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("words") << "steel glass" << "STE";
    QTest::newRow("punctuation skipped") << "a-b c" << "ABC";
    QTest::newRow("short name") << "x9" << "X9";
    QTest::newRow("non-ASCII letters skipped") << "çafé 1" << "AF1";
    QTest::newRow("nothing usable") << "₹ १२३ --" << "ITM";
    QTest::newRow("empty") << "" << "ITM";
}

// The suffix is the last five characters of the time in base 36, so MJ73Q800 gives 3Q800. Without
// a time argument the clock is used and just the shape can be checked: one to three characters, a
// hyphen, then five.
void TestCatalogueLogic::generateSku()
{
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    // 1765800000000 ms is MJ73Q800 in base 36.
    QCOMPARE(qv::catalogue::generateSku(name, 1765800000000), prefix + QStringLiteral("-3Q800"));
    const QString now = qv::catalogue::generateSku(name);
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z0-9]{1,3}-[0-9A-Z]{5}$")).match(now).hasMatch(), qPrintable(now));
}

// The widths show which code set was chosen, because set C packs two digits into one symbol. The
// number multiplied by 11 counts start, data and check.
void TestCatalogueLogic::code128_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("width");
    // Start, data symbols, check and stop: 11 modules each, 13 for stop; 2 px a module plus 2×6 margin.
    QTest::newRow("code set B") << "ABC" << (11 * 5 + 13) * 2 + 12;        // 148
    // Four pairs plus start and check make 6 symbols: (66 + 13) * 2 + 12 = 170. In set B the same
    // digits would need 10.
    QTest::newRow("code set C pairs") << "12345678" << (11 * 6 + 13) * 2 + 12; // 170
    // Six pairs, one change of set and one single digit make 8 data symbols, 10 with start and
    // check.
    QTest::newRow("13 digits, one set change") << "2273546838467" << (11 * 10 + 13) * 2 + 12; // 258
    // Changing to set C for the final "42" would cost one symbol and save one, so the width is
    // that of five single characters.
    QTest::newRow("generated code") << "QVR42" << (11 * 7 + 13) * 2 + 12;      // 192
    // These characters have a meaning in XML, so the picture is well formed only if the text line
    // escapes them; the bars must still carry them as typed.
    QTest::newRow("markup characters") << "A<&>\"B" << (11 * 8 + 13) * 2 + 12;
}

// Checks the picture three ways: its reported size, what a scanner reads from the bars, and the
// text printed with them.
void TestCatalogueLogic::code128()
{
    QFETCH(QString, code);
    QFETCH(int, width);
    const auto picture = code128Svg(code);
    QVERIFY(picture);
    QCOMPARE(picture->width, width);
    QCOMPARE(picture->height, 88);
    QSvgRenderer renderer(picture->svg);
    QVERIFY(renderer.isValid());
    // The size written in the SVG must agree with the size reported next to it.
    QCOMPARE(renderer.defaultSize(), QSize(width, 88));
    // Drawn at double size, a module is 4 pixels wide, which gives the decoder clean edges.
    QCOMPARE(decodeSvg(picture->svg, QSize(width, 88) * 2), code);
    QXmlStreamReader xml(picture->svg);
    // The loop has no body because readNext in the condition does the moving. It stops at the
    // first text element, or at the end of the document, where the comparison below then fails.
    while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text")) {
    }
    QCOMPARE(xml.readElementText(), code); // the human-readable line, escaped as XML needs

}

// Characters outside ASCII and an empty code give no picture at all, so callers must test the
// result before using it.
void TestCatalogueLogic::code128Refusals()
{
    QVERIFY(!code128Svg(QStringLiteral("₹100")));
    QVERIFY(!code128Svg(QStringLiteral("café")));
    QVERIFY(!code128Svg(QString()));
    QVERIFY(code128Svg(QStringLiteral("A\tB"))); // control characters are ASCII and encodable
}

// The code on a label is the barcode if there is one, else the SKU, else QVR followed by the id.
// Both fallbacks count as generated.
void TestCatalogueLogic::labelContent()
{
    const QJsonObject withBarcode{{"id", 7}, {"barcode", " 890123 "}, {"sku", "S-1"}, {"sellingPrice", 1499.5}};
    QCOMPARE(labelCode(withBarcode), QStringLiteral("890123"));
    QVERIFY(!labelCodeGenerated(withBarcode));
    // Two decimals are shown even when the price has one: 1499.5 becomes 1499.50.
    QCOMPARE(labelPriceText(withBarcode), QStringLiteral("₹ 1499.50"));

    // An empty barcode falls through to the SKU. A price of zero, here sent as text, leaves the
    // price off the label.
    const QJsonObject skuOnly{{"id", 7}, {"barcode", ""}, {"sku", "S-1"}, {"sellingPrice", "0"}};
    QCOMPARE(labelCode(skuOnly), QStringLiteral("S-1"));
    QVERIFY(labelCodeGenerated(skuOnly));
    QCOMPARE(labelPriceText(skuOnly), QString());

    // With neither barcode nor SKU the id is used. The price is rounded to two decimals and gets
    // no thousands separators.
    const QJsonObject bare{{"id", 42}, {"sellingPrice", "12345.678"}};
    QCOMPARE(labelCode(bare), QStringLiteral("QVR42"));
    QVERIFY(labelCodeGenerated(bare));
    QCOMPARE(labelPriceText(bare), QStringLiteral("₹ 12345.68"));

    // Blanks are not an empty barcode: the field is chosen before it is trimmed, so it wins over
    // the SKU and then trims to nothing.
    const QJsonObject blanks{{"id", 3}, {"barcode", "   "}, {"sku", "S-2"}};
    QCOMPARE(labelCode(blanks), QString()); // draws nothing, shows no error
    QVERIFY(!labelCodeGenerated(blanks));
}

// The typed text becomes a whole number from 1 to 200. Fractions are cut, not rounded: 2.7 gives
// 2, while 0.5 gives 0 and is raised to 1. Text that is no number also gives 1.
void TestCatalogueLogic::labelCopies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("copies");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("text") << "abc" << 1;
    QTest::newRow("negative") << "-3" << 1;
    QTest::newRow("fraction") << "2.7" << 2;
    QTest::newRow("below one") << "0.5" << 1;
    QTest::newRow("plain") << " 12 " << 12;
    QTest::newRow("too many") << "500" << 200;
}

void TestCatalogueLogic::labelCopies()
{
    QFETCH(QString, typed);
    QFETCH(int, copies);
    QCOMPARE(qv::catalogue::labelCopies(typed), copies);
}

// The arguments are the size of the barcode picture, the number of name lines at 14 each, and
// whether a price is shown. The label stays 200 wide and its height follows from the parts.
void TestCatalogueLogic::labelGeometryFitsBarcode()
{
    // Border 1 + padding 8 each side leaves 182 inside; name 14, gap 4, barcode 88, gap 2, price 15.
    const LabelGeometry narrow = labelGeometry(QSizeF(148, 88), 1, true);
    // The sum is 141, the label height used by the page layout test.
    QCOMPARE(narrow.size, QSizeF(200, 9 + 14 + 4 + 88 + 2 + 15 + 9));
    // The picture is centred: (182 - 148) / 2 = 17 to the right of the inner edge at 9. Its top is
    // 9 + 14 + 4 = 27.
    QCOMPARE(narrow.barcode, QRectF(9 + 17, 27, 148, 88));
    QCOMPARE(narrow.price, QRectF(9, 117, 182, 15));

    // A picture 364 wide must shrink to 182, so its height goes from 88 to 44. Without a price the
    // gap of 2 above it goes too, and the label is 94 high.
    const LabelGeometry wide = labelGeometry(QSizeF(364, 88), 2, false);
    QCOMPARE(wide.barcode, QRectF(9, 9 + 28 + 4, 182, 44)); // halved to fit, proportions kept
    QVERIFY(wide.price.isEmpty());
    QCOMPARE(wide.size, QSizeF(200, 9 + 28 + 4 + 44 + 9));
}

// The page loses a margin of 10 on each side, 794 - 20 = 774 and 1123 - 20 = 1103. One gap of 8 is
// added before dividing because the last label in a row or column has none after it.
void TestCatalogueLogic::labelPages_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QList<int>>("perPage");
    // A4 at 96 px an inch, 141 px labels: 3 a row ((774+8)/208), 7 rows ((1103+8)/149), 21 a page.
    QTest::newRow("one") << 1 << QList<int>{1};
    QTest::newRow("five") << 5 << QList<int>{5};
    // Nine full pages hold 189 labels, and the remaining 11 go on the tenth.
    QTest::newRow("two hundred") << 200 << QList<int>{21, 21, 21, 21, 21, 21, 21, 21, 21, 11};
    // No copies give no pages, not one empty page.
    QTest::newRow("none") << 0 << QList<int>{};
}

void TestCatalogueLogic::labelPages()
{
    QFETCH(int, copies);
    QFETCH(QList<int>, perPage);
    const QSizeF page(794, 1123);
    const QSizeF label(200, 141);
    const auto pages = layoutLabelPages(page, label, copies);
    QList<int> counts;
    for (const auto& rects : pages) {
        counts.append(int(rects.size()));
        for (qsizetype i = 0; i < rects.size(); ++i) {
            // Each label must lie wholly inside the margins.
            QVERIFY(QRectF(10, 10, page.width() - 20, page.height() - 20).contains(rects[i]));
            QCOMPARE(rects[i].size(), label);
            // Equal tops mean the same row. For QRectF, right() is left plus width, so the
            // difference is exactly the gap.
            if (i > 0 && rects[i].y() == rects[i - 1].y())
                QCOMPARE(rects[i].left() - rects[i - 1].right(), 8.0);
        }
    }
    QCOMPARE(counts, perPage);
    // The positions below need at least five labels on the first page; with fewer, the indexes
    // would be out of range.
    if (copies >= 5) {
        QCOMPARE(pages[0][0], QRectF(10, 10, 200, 141));
        QCOMPARE(pages[0][2], QRectF(10 + 2 * 208, 10, 200, 141));
        // Index 4 with three labels a row is row 4 / 3 = 1 and place 4 % 3 = 1, both counted from
        // zero.
        QCOMPARE(pages[0][4], QRectF(10 + 208, 10 + 149, 200, 141)); // second row, second place
    }
    // A page too small for a label still prints one a page.
    QCOMPARE(layoutLabelPages(QSizeF(100, 100), label, 3).size(), 3);
}

// The text is the shortest one that reads back as the same double, laid out as JavaScript writes
// numbers. Barcodes stored as numbers in a workbook depend on this: all 13 digits must come out,
// with no exponent.
void TestCatalogueLogic::shortestNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("13-digit barcode") << 8901234567890.0 << "8901234567890";
    QTest::newRow("integral") << 18.0 << "18";
    QTest::newRow("17-digit noise") << 0.10000000000000001 << "0.1";
    // This sum is a different double from 0.3, so its longer text is right and must not be
    // rounded.
    QTest::newRow("binary sum") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("negative") << -12.5 << "-12.5";
    QTest::newRow("small") << 0.0025 << "0.0025";
    QTest::newRow("tiny") << 1.5e-7 << "1.5e-7";
    // The 17 significant digits are filled up with zeros; exponents begin at 1e21, as the next row
    // shows.
    QTest::newRow("big but plain") << 1.2345678901234568e20 << "123456789012345680000";
    QTest::newRow("huge") << 1e21 << "1e+21";
    QTest::newRow("zero") << 0.0 << "0";
}

void TestCatalogueLogic::shortestNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(shortestNumberText(value), text);
}

void TestCatalogueLogic::readImportRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QStringList>>("rows");
    // Headings come back exactly as typed, blanks included; matching them to fields is left to the
    // next stage.
    const QStringList header{" Item Name ", "SKU", "Price", "GST %", "Barcode", "Qty", "InventoryTracking",
                             "LowStockAlert", "Brand", "customFields", "Added"};
    // The workbook's first sheet: column A and rows 1, 4 (styled cells only) and 5 are empty; the
    // shared string "Lens Kit" carries an escaped CR and a phonetic run that is not text; its Qty and
    // Brand are formulas with cached results; "Added" holds a date, read as its serial day number.
    const auto sheet = [&header](const QString& lensKit) {
        // Workbook rows end at their last filled cell, so the copper row has 8 cells and the lens
        // row 9 against 11 headings. Code that reads these rows by column must allow for short
        // ones.
        return QList<QStringList>{header,
                                  {"Steel Glass", "SG-1", "120.5", "18", "8901234567890", "10", "true", "yes", "Acme",
                                   "SPH: -1.25|CYL: -0.50", "46006"},
                                  {"Copper Bottle", "", "0.1", "5", "", "3", "false", "0"},
                                  {lensKit, "L-1", "0.0025", "", "4006381333931", "3", "", "", "Zeiss"}};
    };
    QTest::newRow("xlsx") << "items.xlsx" << sheet("Lens Kit\r");
    // Saved as XLS by LibreOffice (CR turned into LF; booleans stored as formulas), and the same with
    // booleans as typed cells, as Excel writes them.
    QTest::newRow("xls") << "items.xls" << sheet("Lens Kit\n");
    // Booleans must read as "true" and "false" whichever way the file stores them, so this row
    // expects the same text as the one before.
    QTest::newRow("xls, typed booleans") << "items-typed-booleans.xls" << sheet("Lens Kit\n");
    // CSV rows keep their trailing empty cells, and cells are not trimmed. The row with a blank
    // name is still here; importItems is what drops it.
    QTest::newRow("csv") << "items.csv"
                         << QList<QStringList>{
                                {"Item Name", "SKU", "Selling Price", "Barcode", "Qty", "InventoryTracking",
                                 "lowStockAlert", "ShowOnlineDiscount", "Brand", "Description", "customFields"},
                                {"Steel Glass", "SG-1", "120.5", "8901234567890", "10", "Yes", " y ", "TRUE", "Acme",
                                 "Tall, 300 ml", R"([{"label":"Size","value":"L"}])"},
                                {"  ", "", "99", "", "", "", "", "", "", "", ""},
                                {"Copper Bottle", "", "499", "", "3", "no", "1", "0", "", "Says \"hi\"\nand more",
                                 "SPH: -1.25|CYL: -0.50"}};
}

// The error is compared first, so a failed read shows its message instead of a long difference
// between rows.
void TestCatalogueLogic::readImportRows()
{
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, rows);
    const ImportRows read = qv::catalogue::readImportRows(fixture(file));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.rows, rows);
}

// The ending of the name picks the reader, whatever its capitals. Text under a workbook name must
// give an error and not be read as CSV after all.
void TestCatalogueLogic::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("csv text named xlsx") << "not-a-workbook.XLSX";
    QTest::newRow("csv text named xls") << "not-a-workbook.xls";
    QTest::newRow("missing csv") << "missing.csv";
}

void TestCatalogueLogic::unreadableFiles()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!name.startsWith(QLatin1String("missing"))) {
        // The file closes at the end of this block, so its content is written out before the
        // reader opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Item Name,Price\r\nA,1\r\n");
    }
    const ImportRows read = qv::catalogue::readImportRows(path);
    QVERIFY(read.rows.isEmpty());
    QVERIFY(!read.error.isEmpty());
}

// Damaged workbooks read as something or fail with a message; they never crash or hang the reader.
void TestCatalogueLogic::damagedWorkbooks()
{
    QTemporaryDir dir;
    for (const char* name : {"items.xls", "items.xlsx"}) {
        QFile source(fixture(name));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray original = source.readAll();
        const QString path = dir.filePath(name);
        // Overwrites four bytes at a time, moving on by 29. The step is odd, so the damage falls
        // on changing positions within the aligned fields of the format.
        for (qsizetype at = 0; at + 4 <= original.size(); at += 29) {
            // All ones give huge or negative numbers and zeros give empty counts and offsets, two
            // common ways to send a parser astray.
            for (const char fill : {'\xff', '\x00'}) {
                // Each round starts from the undamaged bytes, so damage does not add up and the
                // length stays the same.
                QByteArray damaged = original;
                damaged.replace(at, 4, QByteArray(4, fill));
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(damaged);
                out.close();
                // The results are not compared: returning at all is what is tested here.
                if (path.endsWith(QLatin1String(".xls")))
                    readXlsFormulaCells(path); // FreeXL's own parsing is not under test
                else
                    qv::catalogue::readImportRows(path);
            }
        }
    }
}

// Headings are matched without regard to capitals or surrounding blanks. An empty field name means
// the column is ignored and is not an error.
void TestCatalogueLogic::aliases_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("field");
    QTest::newRow("item name, blanks and capitals") << "  Item NAME " << "productName";
    QTest::newRow("name") << "Name" << "productName";
    QTest::newRow("mrp") << "MRP" << "sellingPrice";
    QTest::newRow("gst percent") << "GST %" << "taxRate";
    QTest::newRow("gst percent, no blank") << "gst%" << "taxRate";
    QTest::newRow("hsn/sac") << "HSN/SAC" << "hsnSac";
    QTest::newRow("bar code") << "Bar Code" << "barcode";
    QTest::newRow("qty") << "Qty" << "openingQuantity";
    QTest::newRow("discount type") << "Discount Type" << "discountType";
    QTest::newRow("brand ignored") << "Brand" << "";
    QTest::newRow("status ignored") << "status" << "";
    // This field is known by its joined name, as the export writes it, and not by a spaced form.
    QTest::newRow("selling price tax mode, spaced, not accepted") << "selling price tax mode" << "";
}

void TestCatalogueLogic::aliases()
{
    QFETCH(QString, heading);
    QFETCH(QString, field);
    QCOMPARE(importFieldForHeading(heading), field);
    // Every exported column is a heading the import accepts for that same field.
    for (const QString& column : itemExportColumns())
        QCOMPARE(importFieldForHeading(column), column);
}

// The whole trimmed text must be one of the accepted words in any capitals, so "yes please" and
// "11" count as no.
void TestCatalogueLogic::yesText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yes");
    for (const char* t : {"true", "TRUE", " Yes ", "y", "Y", "1"})
        QTest::newRow(t) << t << true;
    for (const char* t : {"", "no", "0", "false", "yes please", "11", "on"})
        QTest::newRow(*t ? t : "empty") << t << false;
}

void TestCatalogueLogic::yesText()
{
    QFETCH(QString, text);
    QFETCH(bool, yes);
    QCOMPARE(isYesText(text), yes);
}

// A cell that is valid JSON is used if it is an array and otherwise gives no fields. A cell that
// is not JSON is split at "|" into entries, and each entry at its first colon.
void TestCatalogueLogic::customFields_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QJsonArray>("parsed");
    QTest::newRow("empty") << "" << QJsonArray();
    QTest::newRow("json array as it stands") << R"( [{"label":"A","value":"1"},{"label":"B"}] )"
                                             << QJsonArray{QJsonObject{{"label", "A"}, {"value", "1"}},
                                                           QJsonObject{{"label", "B"}}};
    QTest::newRow("json object") << R"({"label":"A"})" << QJsonArray();
    // A bare number is valid JSON, so it gives nothing rather than a field labelled 12.5.
    QTest::newRow("json number") << "12.5" << QJsonArray();
    QTest::newRow("json string") << R"("SPH: 1")" << QJsonArray();
    QTest::newRow("pairs") << "SPH: -1.25|CYL: -0.50" << fields({{"SPH", "-1.25"}, {"CYL", "-0.50"}});
    // The split is at the first colon alone, so the time keeps its own. Label and value are both
    // trimmed.
    QTest::newRow("value keeps later colons") << " Time : 10:30 " << fields({{"Time", "10:30"}});
    QTest::newRow("label only") << "Lens Type" << fields({{"Lens Type", ""}});
    // Three entries, the middle one with empty label and value: positions are kept and not closed
    // up.
    QTest::newRow("empty entries kept") << "A:1||B" << fields({{"A", "1"}, {"", ""}, {"B", ""}});
    // The missing bracket makes this invalid JSON, so it is read as a pair and the bracket stays
    // in the label.
    QTest::newRow("broken json is text") << "[SPH: 1" << fields({{"[SPH", "1"}});
}

void TestCatalogueLogic::customFields()
{
    QFETCH(QString, cell);
    QFETCH(QJsonArray, parsed);
    QCOMPARE(parseCustomFields(cell), parsed);
}

void TestCatalogueLogic::importBodiesFromCsv()
{
    const qint64 now = 1765800000000; // MJ73Q800
    // The fixed time makes the generated barcode predictable.
    const ImportPlan plan = importItems(qv::catalogue::readImportRows(fixture("items.csv")).rows, now);
    QCOMPARE(plan.error, QString());
    QCOMPARE(plan.items.size(), 2); // the blank-named row is skipped

    const QJsonObject first = plan.items[0].body;
    QVERIFY(!plan.items[0].generatedBarcode);
    // The whole body is compared, so an extra key fails as well. Numbers found in the file stay
    // text, as with "120.5", while number fields without a column are sent as 0 and the tax modes
    // and discount type get their defaults.
    QCOMPARE(first, (QJsonObject{{"itemType", "Product"}, {"productName", "Steel Glass"}, {"sku", "SG-1"},
                                 {"description", "Tall, 300 ml"}, {"sellingPrice", "120.5"}, {"purchasePrice", 0},
                                 {"taxRate", 0}, {"openingQuantity", "10"}, {"openingPurchasePrice", 0},
                                 {"openingStockValue", 0}, {"discount", 0}, {"sellingPriceTaxMode", "with_tax"},
                                 {"purchasePriceTaxMode", "with_tax"}, {"discountType", "percent"},
                                 {"barcode", "8901234567890"}, {"showOnlineDiscount", true},
                                 {"inventoryTracking", true}, {"lowStockAlert", true},
                                 {"customFields", fields({{"Size", "L"}})}}));

    const QJsonObject second = plan.items[1].body;
    QVERIFY(plan.items[1].generatedBarcode);
    // The code is QVR, the time in base 36, then the count of items before this one. The skipped
    // row is not counted: this is the third data row but the second item, so the last digit is 1.
    QCOMPARE(second.value("barcode").toString(), QStringLiteral("QVRMJ73Q8001")); // one item made before it
    QCOMPARE(second.value("sku").toString(), QString()); // the column exists: sent empty, not generated
    QCOMPARE(second.value("description").toString(), QStringLiteral("Says \"hi\"\nand more"));
    QCOMPARE(second.value("inventoryTracking").toBool(), false);
    QCOMPARE(second.value("lowStockAlert").toBool(), true);
    QCOMPARE(second.value("showOnlineDiscount").toBool(), false);
    QCOMPARE(second.value("customFields").toArray(), fields({{"SPH", "-1.25"}, {"CYL", "-0.50"}}));
    // The file has a Brand column, but it belongs to no import field and must not reach the body.
    QVERIFY(!second.contains("brand"));
}

// "Product" alone is not accepted as a name heading, and a file with no rows gets the same message
// as one without that column.
void TestCatalogueLogic::importHeaderRules()
{
    const QString missing = QStringLiteral("File must include a \"Product Name\" column.");
    QCOMPARE(importItems({{"Product", "Brand"}, {"Glass", "Acme"}}).error, missing);
    QCOMPARE(importItems({}).error, missing);

    // Rightmost heading wins; short rows read as empty; untouched cells are not trimmed.
    const ImportPlan plan = importItems({{"name", "Unit", "item"}, {"left", "pcs", " right "}, {"x"}, {"", "", ""}}, 1);
    // "name" and "item" both mean the product name, and the later column is used. The row holding
    // just "x" has no cell there, so it counts as unnamed and is dropped, like the empty row.
    QCOMPARE(plan.items.size(), 1);
    QCOMPARE(plan.items[0].body.value("productName").toString(), QStringLiteral(" right "));
    QCOMPARE(plan.items[0].body.value("primaryUnit").toString(), QStringLiteral("pcs"));
    // Without a SKU column the key is left out, unlike a column that exists with an empty cell.
    QVERIFY(!plan.items[0].body.contains("sku"));

    // Two rows without barcodes get different codes; blank numbers are sent as 0.
    const ImportPlan two = importItems({{"Item Name", "Price", "Barcode"}, {"A", " ", " "}, {"B", "5", ""}}, 1);
    // Time 1 is "1" in base 36, followed by the index 0. A barcode cell holding one blank counts
    // as missing.
    QCOMPARE(two.items[0].body.value("barcode").toString(), QStringLiteral("QVR10"));
    QCOMPARE(two.items[1].body.value("barcode").toString(), QStringLiteral("QVR11"));
    QCOMPARE(two.items[0].body.value("sellingPrice"), QJsonValue(0));
    QCOMPARE(two.items[1].body.value("sellingPrice"), QJsonValue("5"));
}

void TestCatalogueLogic::exportImportRoundTrip()
{
    // The values hold commas, quotes and a line break, so the round trip fails if the CSV quoting
    // is wrong on either side.
    const QJsonObject full{{"id", 9}, {"itemType", "Service"}, {"productName", "Eye test, \"full\""},
                           {"sku", "EYE-1"}, {"sellingPrice", 250}, {"sellingPriceTaxMode", "without_tax"},
                           {"taxRate", 18}, {"primaryUnit", "NOS"}, {"hsnSac", "9993"}, {"purchasePrice", "100.5"},
                           {"purchasePriceTaxMode", "with_tax"}, {"barcode", "8901234567890"},
                           {"category", "Tests"}, {"description", "line 1\nline 2"}, {"openingQuantity", 0},
                           {"openingPurchasePrice", 0}, {"openingStockValue", 0}, {"cess", ""},
                           {"showOnlineDiscount", false}, {"inventoryTracking", true}, {"lowStockAlert", false},
                           {"customFields", fields({{"SPH", "-1.25"}, {"Note", "a, \"b\""}})},
                           {"brand", "Acme"}, {"discount", 5}, {"discountType", "amount"}, {"status", "inactive"}};
    const QJsonObject bare{{"productName", "Plain"}};
    const QByteArray csv = itemExportFile({full, bare});

    QVERIFY(csv.startsWith("itemType,productName,sku,sellingPrice,sellingPriceTaxMode,taxRate,primaryUnit,hsnSac,"
                           "purchasePrice,purchasePriceTaxMode,barcode,category,description,openingQuantity,"
                           "openingPurchasePrice,openingStockValue,cess,showOnlineDiscount,inventoryTracking,"
                           "lowStockAlert,customFields\r\n"));
    // Two layers of quoting: CSV doubles each quote of the JSON text, so the JSON escape \"
    // appears as a backslash followed by two quotes.
    QVERIFY(csv.contains(R"("[{""label"":""SPH"",""value"":""-1.25""},{""label"":""Note"",""value"":""a, \""b\""""}]")"));
    // Missing fields become empty cells and missing custom fields an empty array. No line break
    // follows the last row.
    QVERIFY(csv.endsWith(",,,,,,,,[]"));
    // A heading and two items make three lines with two breaks between them. The break inside the
    // description is a lone LF and does not count.
    QCOMPARE(csv.count("\r\n"), 2);

    QTemporaryDir dir;
    // The proposed name ends in .csv, which is what makes the reader treat the file as CSV.
    QFile file(dir.filePath(itemExportFileName(QDate(2026, 12, 15))));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    const ImportPlan plan = importItems(qv::catalogue::readImportRows(file.fileName()).rows, 1);
    QCOMPARE(plan.error, QString());
    QCOMPARE(plan.items.size(), 2);

    const QJsonObject back = plan.items[0].body;
    // Compared as text because numbers come back from the file as strings: 250 was exported and
    // "250" is read.
    for (const QString& column : itemExportColumns())
        QCOMPARE(qv::toText(back.value(column)), qv::toText(full.value(column)));
    QCOMPARE(back.value("customFields").toArray(), full.value("customFields").toArray());
    QCOMPARE(back.value("inventoryTracking"), QJsonValue(true));
    for (const char* lost : {"brand", "status", "wholesalePrice", "imageUrl", "id"})
        QVERIFY2(!back.contains(lost), lost);
    // The item had "amount", but that column is not in the file, so the import's default takes its
    // place.
    QCOMPARE(back.value("discountType").toString(), QStringLiteral("percent")); // not exported
    // The bare item was exported with an empty barcode cell, so the import makes one.
    QVERIFY(plan.items[1].generatedBarcode);
}

// Month and day are padded to two digits. Called without a date the name uses today's, so just its
// pattern is checked. The note about barcodes is left out when none were generated.
void TestCatalogueLogic::messagesAndFileName()
{
    QCOMPARE(itemExportFileName(QDate(2026, 4, 5)), QStringLiteral("products-2026-04-05.csv"));
    QVERIFY(QRegularExpression(QStringLiteral("^products-\\d{4}-\\d{2}-\\d{2}\\.csv$")).match(itemExportFileName()).hasMatch());
    QCOMPARE(importMessage(5, 2), QStringLiteral("Imported 5 items (2 barcodes generated)."));
    QCOMPARE(importMessage(5, 0), QStringLiteral("Imported 5 items."));
    QCOMPARE(exportMessage(12), QStringLiteral("Exported 12 items."));
}

QTEST_MAIN(TestCatalogueLogic)
#include "tst_catalogue_logic.moc"
