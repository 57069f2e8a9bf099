// Billing documents on A5 and on 80 mm and 58 mm receipt rolls: the sheet's size, what each paper
// prints (read back with poppler), the reprint mark, text sizes a thermal head keeps, and the UPI
// code's size measured on a 203 dpi raster.
#include "support/PdfReadBack.h"
#include "pdf/DocumentPaper.h"
#include "pdf/DocumentPdf.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

Q_DECLARE_METATYPE(qv::Paper)

namespace {

QJsonObject fixture()
{
    QFile f(QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/tax-invoice.json");
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString writeTemp(const QTemporaryDir& dir, const QByteArray& pdf, const QString& name = QStringLiteral("doc.pdf"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    return path;
}

// The page's size in millimetres from pdfinfo's media box (points).
QSizeF pageSizeMm(const QString& pdfPath)
{
    const QString info = test::runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), pdfPath});
    const auto m = QRegularExpression(QStringLiteral(R"(MediaBox:\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+))")).match(info);
    if (!m.hasMatch())
        return {};
    return {(m.captured(3).toDouble() - m.captured(1).toDouble()) * test::kMmPerPt,
            (m.captured(4).toDouble() - m.captured(2).toDouble()) * test::kMmPerPt};
}

// A payload of two tax-exclusive lines to a registered buyer of another State, with a Hindi name.
QJsonObject interStateRecord()
{
    const QJsonObject payload{
        {"documentType", "barcode"},
        {"company", QJsonObject{{"name", "Pune Traders"}, {"gstin", "27AAPFU0939F1ZV"}, {"address", "FC Road, Pune 411004"},
                                {"phone", "+91 98220 00000"}}},
        {"client", QJsonObject{{"name", QString::fromUtf8("मोहन ट्रेडर्स")}, {"gstin", "29AAGCB7383J1Z4"}}},
        {"invoice", QJsonObject{{"number", "BINV-0007"}, {"issueDate", "2026-12-20"}}},
        {"payment", QJsonObject{{"taxRate", 18}, {"upiId", "pune@upi"}}},
        {"items", QJsonArray{QJsonObject{{"productName", "Basmati rice 5 kg"}, {"hsnSac", "1006"}, {"quantity", 1.5}, {"rate", 400},
                                         {"taxRate", 5}, {"unit", "bag"}},
                             QJsonObject{{"productName", "Bath soap"}, {"hsnSac", "3401"}, {"quantity", 4}, {"rate", 37.5}}}},
    };
    return {{"payload", payload}, {"billNumber", "BINV-0007"}, {"upiQr", true}};
}

// The dark box between the rule above "Scan to pay" and that text, in millimetres, on a raster of
// the roll at `dpi`.
QSizeF upiCodeSize(const QString& pdfPath, const test::PdfReadBack& back, int dpi)
{
    QTemporaryDir dir;
    test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdfPath, dir.filePath("r")});
    const QImage image(dir.filePath("r-1.png"));
    const test::PdfWord* scan = back.find(QStringLiteral("Scan"));
    if (image.isNull() || !scan)
        return {};
    const double pxPerMm = dpi / 25.4;
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    const auto darkCount = [&](int y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += dark(x, y) ? 1 : 0;
        return n;
    };
    int y = int(scan->top * pxPerMm) - 2;
    int bottom = -1, top = -1, left = image.width(), right = -1;
    for (; y > 0; --y) {
        const int n = darkCount(y);
        if (n > image.width() * 0.7)
            break; // the rule above the code
        if (n == 0)
            continue;
        if (bottom < 0)
            bottom = y;
        top = y;
        for (int x = 0; x < image.width(); ++x) {
            if (dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (bottom < 0)
        return {};
    return {(right - left + 1) / pxPerMm, (bottom - top + 1) / pxPerMm};
}

} // namespace

class TestPdfPaper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paperKeys();
    void papers_data();
    void papers();
    void rolls_data();
    void rolls();
    void reprintMark_data();
    void reprintMark();
    void rollCopies_data() { reprintMark_data(); }
    void rollCopies();
};

void TestPdfPaper::paperKeys()
{
    for (Paper p : qv::papers())
        QCOMPARE(paperFromKey(paperKey(p)), std::optional<Paper>(p));
    QCOMPARE(paperFromKey(QStringLiteral(" 80 MM ")), std::optional<Paper>(Paper::Roll80));
    QCOMPARE(paperFromKey(QStringLiteral("A5")), std::optional<Paper>(Paper::A5));
    for (const char* bad : {"", "a3", "80", "76mm"})
        QVERIFY2(!paperFromKey(QString::fromLatin1(bad)), bad);
}

void TestPdfPaper::papers_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height"); // 0: as long as the content
    QTest::addColumn<QString>("picture");
    QTest::newRow("A5") << Paper::A5 << 148.0 << 210.0 << "paper-a5";
    QTest::newRow("80 mm") << Paper::Roll80 << 80.0 << 0.0 << "paper-80mm";
    QTest::newRow("58 mm") << Paper::Roll58 << 58.0 << 0.0 << "paper-58mm";
}

// Every paper prints the seller's GSTIN, every line, the tax heads and the total on one sheet of
// its width; the rolls print nothing under 7 pt.
void TestPdfPaper::papers()
{
    QFETCH(Paper, paper);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, picture);
    const QJsonObject rec = fixture();
    const QByteArray pdf = renderDocumentPdf(rec, {}, documentBankDetails(rec), paper);
    QTemporaryDir dir;
    const QString path = writeTemp(dir, pdf);
    const QSizeF size = pageSizeMm(path);
    QVERIFY2(qAbs(size.width() - width) <= 0.5, qPrintable(QString::number(size.width())));
    if (height > 0)
        QVERIFY2(qAbs(size.height() - height) <= 0.5, qPrintable(QString::number(size.height())));

    const test::PdfReadBack back = test::readPdf(pdf, picture, 203);
    QCOMPARE(back.pages, 1);
    const QString text = back.pageText(1);
    for (const char* expected : {"27ABCDE1234F1Z0", "TAX INVOICE", "INV-0042", "Cotton Shirt", "Denim Jeans", "Stitching service",
                                 "CGST Total 789.20", "SGST Total 789.20", "Round Off 0.10", "Taxable Amount 10,750.50", "12,329.00"})
        QVERIFY2(back.hasLine(QString::fromUtf8(expected)) || text.contains(QString::fromUtf8(expected)), expected);
    for (const test::PdfWord& w : back.words)
        QVERIFY2(w.right <= size.width() + 0.01, qPrintable(w.text));
    if (isRoll(paper)) {
        // pdftotext's box is the font's ascent and descent: 1.117 em for Liberation Sans.
        for (const test::PdfWord& w : back.words)
            QVERIFY2((w.bottom - w.top) / test::kMmPerPt >= 7 * 1.1, qPrintable(w.text));
    }
}

void TestPdfPaper::rolls_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::addColumn<double>("qrSide");
    QTest::addColumn<bool>("details");
    QTest::newRow("80 mm") << Paper::Roll80 << 30.0 << true;
    QTest::newRow("58 mm") << Paper::Roll58 << 25.0 << false;
}

// The roll's lines read quantity × rate = amount (a weighed 1.5 bag is not rounded to 2), the
// inter-State head is IGST, the buyer's GSTIN and Hindi name print, the HSN line and the words only
// on 80 mm, and the UPI code is at least the least side that scans at arm's length.
void TestPdfPaper::rolls()
{
    QFETCH(Paper, paper);
    QFETCH(double, qrSide);
    QFETCH(bool, details);
    const QJsonObject rec = interStateRecord();
    const QByteArray pdf = renderDocumentPdf(rec, {}, documentBankDetails(rec), paper);
    QTemporaryDir dir;
    const QString path = writeTemp(dir, pdf);
    const test::PdfReadBack back = test::readPdf(pdf, QStringLiteral("paper-roll-") + paperKey(paper), 203);
    const QString text = back.pageText(1);
    for (const char* expected : {"1.5 bag x 400.00 600.00", "4 PCS x 37.50 150.00", "GSTIN: 29AAGCB7383J1Z4", "IGST Total 57.00",
                                 "Taxable Amount 750.00", "Round Off 0.00", "Total 807.00", "Place of Supply: 29-Karnataka"})
        QVERIFY2(back.hasLine(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + QStringLiteral("\n") + text));
    QVERIFY(!text.contains(QStringLiteral("CGST")));
    QVERIFY2(back.fonts.contains(QStringLiteral("NotoSansDevanagari")), qPrintable(back.fonts));
    QCOMPARE(back.hasLine(QStringLiteral("HSN 1006 GST 5%")), details);
    QCOMPARE(text.contains(QStringLiteral("Eight Hundred Seven Rupees")), details);

    const QSizeF code = upiCodeSize(path, back, 203);
    QVERIFY2(code.width() >= qrSide && code.height() >= qrSide, qPrintable(QStringLiteral("%1 x %2").arg(code.width()).arg(code.height())));
    QVERIFY2(qAbs(code.width() - code.height()) < 0.3, "the code is square");
}

void TestPdfPaper::reprintMark_data()
{
    QTest::addColumn<Paper>("paper");
    QTest::newRow("A4") << Paper::A4;
    QTest::newRow("A5") << Paper::A5;
    QTest::newRow("80 mm") << Paper::Roll80;
    QTest::newRow("58 mm") << Paper::Roll58;
}

// A reprint says "DUPLICATE" centred under the title; the first print does not.
void TestPdfPaper::reprintMark()
{
    QFETCH(Paper, paper);
    QJsonObject rec = fixture();
    const test::PdfReadBack first = test::readPdf(renderDocumentPdf(rec, {}, documentBankDetails(rec), paper));
    QCOMPARE(first.count(QStringLiteral("DUPLICATE")), 0);

    rec.insert(QStringLiteral("reprint"), true);
    const test::PdfReadBack again = test::readPdf(renderDocumentPdf(rec, {}, documentBankDetails(rec), paper));
    QCOMPARE(again.count(QStringLiteral("DUPLICATE")), 1);
    const test::PdfWord* mark = again.find(QStringLiteral("DUPLICATE"));
    const auto title = again.phrase(QStringLiteral("TAX INVOICE"));
    QCOMPARE(title.size(), 2);
    QVERIFY(mark->top > title[0]->bottom - 0.2);
    QVERIFY(mark->top - title[0]->bottom < 3);
    QVERIFY(qAbs(mark->centre() - (title[0]->left + title[1]->right) / 2) < 0.5);
}

// The copies chosen for print come out on every paper: one page (a length of roll) per copy, each
// naming its copy once, in order.
void TestPdfPaper::rollCopies()
{
    QFETCH(Paper, paper);
    QJsonObject rec = fixture();
    rec.insert(QStringLiteral("copies"), QJsonArray{"original", "duplicate", "triplicate"});
    const test::PdfReadBack back = test::readPdf(renderDocumentPdf(rec, {}, documentBankDetails(rec), paper));
    QCOMPARE(back.pages, 3);
    const QStringList captions{"ORIGINAL FOR RECIPIENT", "DUPLICATE FOR TRANSPORTER", "TRIPLICATE FOR SUPPLIER"};
    for (int page = 1; page <= 3; ++page) {
        const QString text = back.pageText(page).simplified();
        for (int c = 0; c < captions.size(); ++c)
            QVERIFY2(text.contains(captions[c]) == (c == page - 1), qPrintable(QString::number(page) + QLatin1Char(' ') + captions[c]));
    }
}

QTEST_MAIN(TestPdfPaper)
#include "tst_pdf_paper.moc"
