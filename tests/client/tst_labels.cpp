/*
 * Checks the barcode label dialog, its printed pages and the camera scanner using real widgets,
 * PDF files and drawn pictures of codes. Helpers build the input: a page for dialogs to sit on, a
 * code drawn into a still frame, and that still packed as a video frame. Label tests go from
 * product JSON to what the dialog shows, then to a PDF whose pages and text are read back. Scanner
 * tests go from single decodes to frames pushed into a running scanner. The test class keeps no
 * fields, so a test takes nothing from an earlier one, but the machine needs pdftotext and
 * pdftoppm.
 */
#include "catalogue/BarcodeLabel.h"
#include "catalogue/CameraScanner.h"
#include "catalogue/Code128.h"
#include "catalogue/LabelLayout.h"
#include "catalogue/LabelPrinter.h"
#include "catalogue/ScanFrames.h"
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "support/Screens.h"

#include <BarcodeFormat.h>
#include <BitMatrix.h>
#include <MultiFormatWriter.h>

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPdfDocument>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <cstring>

using namespace qv;
using namespace qv::catalogue;

namespace {

// Expected both from failureText() in the cameraFailures table and from the live dialog in
// noCamera, so the two tests hold the scanner to one wording.
const QString kNoCamera = QStringLiteral("No camera found.");

// Raw JSON lets a row give the same field as a number or as a string, which "price as text" relies
// on. Malformed text gives an empty object rather than an error, so a typo in a fixture shows up
// as missing product fields.
QJsonObject item(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A page of the program for the dialogs to sit on: a heading and a short product list.
class Page : public QWidget {
public:
    explicit Page(QSize size)
    {
        setObjectName(QStringLiteral("canvas"));
        // A plain QWidget subclass does not paint a style sheet background unless this attribute
        // is set.
        setAttribute(Qt::WA_StyledBackground, true);
        resize(size);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(32, 28, 32, 28);
        auto* heading = new QLabel(QStringLiteral("Products"), this);
        heading->setProperty("role", QStringLiteral("heading"));
        layout->addWidget(heading);
        auto* table = new QTableWidget(4, 4, this);
        table->setHorizontalHeaderLabels({"Product", "SKU", "Barcode", "Price"});
        // The rupee sign takes three bytes in UTF-8, so the cells are built with fromUtf8; read as
        // Latin-1 it would become three wrong characters.
        const char* rows[][4] = {{"Masala Chai 250 g", "TEA-250", "", "₹ 1499.00"},
                                 {"Basmati Rice 5 kg", "RICE-5", "8901234567890", "₹ 640.00"},
                                 {"Steel Tumbler", "", "", "₹ 120.00"},
                                 {"Notebook A5", "NB-A5", "4006381333931", "₹ 45.00"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                table->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(rows[r][c])));
        table->horizontalHeader()->setStretchLastSection(true);
        table->setColumnWidth(0, 320);
        layout->addWidget(table, 1);
    }
};

// A picture of `text` in `format`, `scale` pixels a module, with a white quiet zone.
QImage codeImage(ZXing::BarcodeFormat format, const QString& text, int scale)
{
    // Zero width and height ask for the smallest matrix, one column a module, and margin 0 leaves
    // out the writer's own border. Scaling and the quiet zone are therefore added here alone.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format).setMargin(0).encode(text.toStdString(), 0, 0);
    // Anything but a QR code is treated as linear: row 0 of the matrix is repeated over 40 pixel
    // rows, whatever height the writer returned.
    const bool linear = matrix.height() <= 2 || format != ZXing::BarcodeFormat::QRCode;
    const int rows = linear ? 40 : matrix.height() * scale;
    // Ten modules on each side, so the border grows with the scale. At scale 2 it is 20 pixels,
    // and a linear picture is 40 + 2 * 20 = 80 pixels high.
    const int quiet = 10 * scale;
    QImage image(matrix.width() * scale + 2 * quiet, rows + 2 * quiet, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < matrix.width() * scale; ++x)
            if (matrix.get(x / scale, linear ? 0 : y / scale))
                image.setPixel(quiet + x, quiet + y, qRgb(0, 0, 0));
    return image;
}

// A 640×480 camera frame: a grey table top with the code's picture at `at` (centred when null).
QImage cameraFrame(const QImage& code, QPoint at = QPoint(-1, -1))
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(150, 146, 140));
    // The point (-1, -1) stands for "centred". A 230×80 picture then lands at ((640 - 230) / 2,
    // (480 - 80) / 2) = (205, 200).
    if (at == QPoint(-1, -1))
        at = QPoint((frame.width() - code.width()) / 2, (frame.height() - code.height()) / 2);
    QPainter painter(&frame);
    painter.drawImage(at, code);
    return frame;
}

// A video frame holding `image`, as a camera would deliver it.
QVideoFrame videoFrame(const QImage& image)
{
    // Four bytes a pixel in the same order as the video format below, so whole rows can be copied
    // without converting pixels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGBX8888);
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), QVideoFrameFormat::Format_RGBX8888));
    // The frame's memory can be written only between map() and unmap(). If mapping fails the
    // caller gets an invalid, empty frame.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Copied row by row because the frame's bytesPerLine may be larger than width * 4; one block
    // copy would then slant the picture.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgb.constScanLine(y), size_t(rgb.width()) * 4);
    frame.unmap();
    return frame;
}

// A scanner whose camera is the test: frames are pushed into its video sink.
class FedScanner : public CameraScanner {
public:
    using CameraScanner::CameraScanner;

protected:
    // Reporting success without a device is enough for the scanner to count as running:
    // detectionStopsOnce sees cameraRunning() true right after show().
    bool openCamera() override { return true; }
};

int pdfPages(const QString& path)
{
    // Gives -1 when the document does not load, which no expected page count can equal, so an
    // unreadable file fails the comparison.
    QPdfDocument pdf;
    pdf.load(path);
    return pdf.status() == QPdfDocument::Status::Ready ? pdf.pageCount() : -1;
}

QString pdfText(const QString& path)
{
    // The final "-" sends the text to standard output, and the UTF-8 option keeps the rupee sign
    // intact. If the tool is missing or prints nothing the result is empty, and the counts in
    // printedPages fail.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    tool.waitForFinished(20000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot named x_data first to fill
// the table for x. The names and types given to addColumn must match those in QFETCH.
class TestLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void labelState_data();
    void labelState();
    void labelPictureProblems();
    void typedCopies_data();
    void typedCopies();
    void saveAndOwnerError();
    void closing_data();
    void closing();
    void printedPages_data();
    void printedPages();
    void labelScreens();
    void previewWindow();
    void scanFrames_data();
    void scanFrames();
    void scanBoxOnly();
    void frameGate();
    void cameraFailures_data();
    void cameraFailures();
    void noCamera();
    void detectionStopsOnce();
};

void TestLabels::initTestCase()
{
    // Runs once before the other slots, so the widgets they create find the resources in place.
    // The cast needs a QApplication, which QTEST_MAIN creates for a widgets test.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void TestLabels::labelState_data()
{
    QTest::addColumn<QJsonObject>("product");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("generated");
    QTest::addColumn<QString>("price");
    QTest::newRow("own barcode") << item(R"({"id":7,"productName":"Rice","sku":"RICE-5","barcode":"8901234567890","sellingPrice":640})")
                                 << "8901234567890" << false << QStringLiteral("₹ 640.00");
    // An empty barcode falls back to the SKU with its outer blanks removed, and the code counts as
    // generated.
    QTest::newRow("sku fallback") << item(R"({"id":8,"productName":"Tea","sku":" TEA-250 ","barcode":"","sellingPrice":1499.5})")
                                  << "TEA-250" << true << QStringLiteral("₹ 1499.50");
    // With neither barcode nor SKU the code is "QVR" followed by the id, so id 42 gives QVR42. A
    // price of 0 gives an empty price text, not "₹ 0.00".
    QTest::newRow("id fallback") << item(R"({"id":42,"productName":"Tumbler","sellingPrice":0})") << "QVR42" << true
                                 << QString();
    QTest::newRow("price as text") << item(R"({"id":9,"productName":"Ink","barcode":"INK9","sellingPrice":"1499"})")
                                   << "INK9" << false << QStringLiteral("₹ 1499.00");
    // Prices are rounded to two decimals and carry no thousands separators: 123456.789 becomes
    // 123456.79.
    QTest::newRow("no grouping") << item(R"({"id":10,"productName":"TV","barcode":"TV10","sellingPrice":123456.789})")
                                 << "TV10" << false << QStringLiteral("₹ 123456.79");
}

void TestLabels::labelState()
{
    QFETCH(QJsonObject, product);
    QFETCH(QString, code);
    QFETCH(bool, generated);
    QFETCH(QString, price);
    Page page(QSize(1280, 800));
    // Created on the heap as a child of page, which deletes it at the end of the test.
    auto* label = new BarcodeLabel(product, &page);
    page.show();
    label->show();
    QCOMPARE(label->code(), code);
    QCOMPARE(label->generated(), generated);
    QCOMPARE(label->priceText(), price);
    QCOMPARE(label->geometry(), page.rect()); // a layer over the whole window
    QCOMPARE(label->findChild<QLabel*>("labelName")->text(), product.value("productName").toString());
    QVERIFY(!label->findChild<QLabel*>("labelPicture")->pixmap().isNull());
    // The save button and the hint exist only for a generated code. A product's own barcode leaves
    // nothing to save, so findChild must return null rather than a hidden widget.
    QCOMPARE(label->findChild<QPushButton*>("labelSave") != nullptr, generated);
    QCOMPARE(label->findChild<QLabel*>("labelHint") != nullptr, generated);
    QCOMPARE(label->findChild<QSpinBox*>("labelCopies")->value(), 1);
    QCOMPARE(label->copies(), 1);
}

void TestLabels::labelPictureProblems()
{
    Page page(QSize(1024, 640));
    // Non-ASCII cannot be drawn: the message, no picture; labels still print.
    BarcodeLabel odd(item(R"({"id":1,"productName":"Chai","barcode":"चाय"})"), &page);
    page.show();
    odd.show();
    QCOMPARE(odd.findChild<MessageLine*>()->errorText(), QStringLiteral("Could not render this barcode value."));
    QVERIFY(odd.findChild<MessageLine*>()->isVisible());
    QVERIFY(odd.findChild<QLabel*>("labelPicture")->pixmap().isNull());
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(labelPageLayout());
    printer.setOutputFileName(dir.filePath("odd.pdf"));
    // One copy still makes one page, although the code has no picture.
    QCOMPARE(odd.printTo(printer), 1);

    // A barcode of blanks: nothing drawn and nothing wrong.
    BarcodeLabel blank(item(R"({"id":2,"productName":"Blank","barcode":"   "})"), &page);
    blank.show();
    // Blanks are not the same as an empty barcode: this product has id 2, yet the code stays empty
    // instead of falling back to QVR2, and it does not count as generated.
    QCOMPARE(blank.code(), QString());
    QVERIFY(!blank.generated());
    QVERIFY(!blank.findChild<MessageLine*>()->isVisible());
    QVERIFY(blank.findChild<QLabel*>("labelPicture")->pixmap().isNull());
}

void TestLabels::typedCopies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("copies");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("over the limit") << "500" << 200;
    // Keys arrive one at a time, so dropping just the point would leave 27. The expected 2 means
    // that the fraction is cut off.
    QTest::newRow("fraction") << "2.7" << 2;
    QTest::newRow("plain") << "57" << 57;
    QTest::newRow("letters refused") << "4x" << 4;
}

void TestLabels::typedCopies()
{
    QFETCH(QString, typed);
    QFETCH(int, copies);
    Page page(QSize(1280, 800));
    // Declared after page, so it is destroyed first and leaves its parent's child list. In the
    // opposite order page would try to delete an object on the stack.
    BarcodeLabel label(item(R"({"id":1,"productName":"Rice","barcode":"RICE1"})"), &page);
    page.show();
    label.show();
    auto* field = label.findChild<QSpinBox*>("labelCopies");
    auto* edit = field->findChild<QLineEdit*>();
    // The field starts at 1, so the old text must go first; otherwise the typed digits would join
    // it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    // copies() has to apply the limits to unfinished text itself, since a print may be started
    // while the cursor is still in the field. "500" must already read as 200 here.
    QCOMPARE(label.copies(), copies); // as typed, before the field settles
    field->interpretText(); // what leaving the field does
    QCOMPARE(field->value(), copies);
    QCOMPARE(label.copies(), copies);
}

void TestLabels::saveAndOwnerError()
{
    Page page(QSize(1280, 800));
    BarcodeLabel label(item(R"({"id":8,"productName":"Tea","sku":"TEA-250","sellingPrice":1499})"), &page);
    page.show();
    label.show();
    QSignalSpy saves(&label, &BarcodeLabel::saveBarcode);
    QSignalSpy closes(&label, &BarcodeLabel::closeRequested);
    // The dialog does not store the code; it hands it to its owner as the signal's first argument.
    QTest::mouseClick(label.findChild<QPushButton*>("labelSave"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.at(0).at(0).toString(), QStringLiteral("TEA-250"));
    // The owner's failure shows inside the dialog, which stays open.
    label.showError(QStringLiteral("Barcode already used by Masala Chai"));
    auto* error = label.findChild<MessageLine*>();
    QVERIFY(error->isVisible());
    QCOMPARE(error->errorText(), QStringLiteral("Barcode already used by Masala Chai"));
    QVERIFY(label.isVisible());
    QCOMPARE(closes.count(), 0);
}

void TestLabels::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("backdrop") << "backdrop";
    QTest::newRow("escape") << "escape";
}

void TestLabels::closing()
{
    QFETCH(QString, how);
    Page page(QSize(1280, 800));
    auto* label = new BarcodeLabel(item(R"({"id":1,"productName":"Rice","barcode":"RICE1"})"), &page);
    page.show();
    label->show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Each way out must emit closeRequested exactly once; a second emission would make the owner
    // handle one closing twice.
    QSignalSpy closes(label, &BarcodeLabel::closeRequested);
    if (how == "button") {
        auto* close = label->findChild<QPushButton*>("labelClose");
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (how == "backdrop") {
        // The point (12, 12) lies near the corner of the layer, away from the panel in the middle,
        // so the click lands on the backdrop.
        QTest::mouseClick(label->findChild<ModalDialog*>(), Qt::LeftButton, {}, QPoint(12, 12));
    } else {
        // Sent to the copies field rather than the dialog, to show that the spin box does not
        // swallow Escape.
        QTest::keyClick(label->findChild<QSpinBox*>("labelCopies"), Qt::Key_Escape);
    }
    QCOMPARE(closes.count(), 1);
}

void TestLabels::printedPages_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("1") << 1;
    QTest::newRow("5") << 5;
    QTest::newRow("200") << 200;
}

void TestLabels::printedPages()
{
    QFETCH(int, copies);
    Page page(QSize(1280, 800));
    // The angle brackets and ampersand would vanish or change if the name were printed as rich
    // text.
    const QString name = QStringLiteral("Tea <Masala> & Co");
    BarcodeLabel label(QJsonObject{{"id", 8}, {"productName", name}, {"sku", "TEA-250"}, {"sellingPrice", 1499}},
                       &page);
    label.findChild<QSpinBox*>("labelCopies")->setValue(copies);
    QCOMPARE(label.copies(), copies);

    QTemporaryDir dir;
    const QString path = dir.filePath("labels.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(labelPageLayout());
    printer.setOutputFileName(path);
    const int painted = label.printTo(printer);

    // The expected geometry is built from the drawn code's size, and QVERIFY returns early when
    // there is no picture, before it is dereferenced below.
    const auto picture = code128Svg(QStringLiteral("TEA-250"));
    QVERIFY(picture);
    const LabelGeometry g =
        labelGeometry(QSizeF(picture->width, picture->height), labelNameLines(name), true);
    // Uses the same layout functions and page layout as the print, so this checks that the return
    // value, the file and the layout agree. The fixed figure, 30 copies on two pages, is checked
    // in labelScreens.
    const auto expected = layoutLabelPages(labelPageSize(labelPageLayout()), g.size, copies);
    QCOMPARE(painted, int(expected.size()));
    QCOMPARE(pdfPages(path), int(expected.size()));
    // Keeps the largest row meaningful: without a page break it would test nothing that 5 copies
    // do not.
    if (copies == 200)
        QVERIFY(expected.size() > 1);

    // Name and price print as typed, once a label.
    const QString text = pdfText(path);
    QCOMPARE(text.count(name), copies);
    QCOMPARE(text.count(QStringLiteral("₹ 1499.00")), copies);
}

void TestLabels::labelScreens()
{
    const QJsonObject tea{{"id", 8}, {"productName", "Masala Chai 250 g"}, {"sku", "TEA-250"}, {"sellingPrice", 1499}};
    for (const QSize size : {QSize(1280, 800), QSize(1024, 640)}) {
        Page page(size);
        auto* label = new BarcodeLabel(tea, &page);
        page.show();
        label->show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QWidget* panel = label->findChild<ModalDialog*>()->panel();
        // The panel's geometry is relative to its parent. The dialog covers the page from its
        // origin, so the two rectangles can be compared directly.
        QVERIFY(page.rect().contains(panel->geometry()));
        const QWidget* save = label->findChild<QPushButton*>("labelSave");
        // The button's geometry is relative to its own parent, so it is shifted by that parent's
        // origin within the panel. A button at (10, 4) in a row placed at (24, 300) counts as (34,
        // 304).
        QVERIFY(panel->rect().contains(save->geometry().translated(save->parentWidget()->mapTo(panel, QPoint()))));
        QVERIFY(!test::grabToPng(&page, QStringLiteral("labels-dialog-%1").arg(size.width())).isEmpty());
    }

    // A long code scrolls sideways inside its box; the dialog keeps its width.
    {
        Page page(QSize(1024, 640));
        auto* label = new BarcodeLabel(item(R"({"id":3,"productName":"Cable","barcode":"CABLE-HDMI-2M-BLACK-GOLD-PLATED-4K"})"),
                                       &page);
        page.show();
        label->show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* box = label->findChild<QScrollArea*>("labelPictureBox");
        QVERIFY(box->horizontalScrollBar()->isVisible());
        QVERIFY(page.rect().contains(label->findChild<ModalDialog*>()->panel()->geometry()));
        QVERIFY(!test::grabToPng(&page, QStringLiteral("labels-dialog-long-code")).isEmpty());
    }

    // One page of the print, as the preview shows it.
    Page page(QSize(1280, 800));
    BarcodeLabel label(tea, &page);
    // At 24 labels a page, 30 copies fill one page and leave 6 for a second, hence the 2 expected
    // below.
    label.findChild<QSpinBox*>("labelCopies")->setValue(30);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(labelPageLayout());
    printer.setOutputFileName(dir.filePath("preview.pdf"));
    QCOMPARE(label.printTo(printer), 2);
    // The environment variable takes precedence over the directory compiled in, so a run can send
    // its pictures elsewhere without a rebuild.
    QString screens = qEnvironmentVariable("QUORVIX_SCREENS_DIR");
    if (screens.isEmpty())
        screens = QStringLiteral(QUORVIX_SCREENS_DIR);
    // Renders page 1 alone at 96 dpi; -singlefile keeps a page number out of the file name.
    // execute() returns a negative value when the tool cannot start, so a missing pdftoppm fails
    // the test.
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"),
                                     {"-png", "-r", "96", "-f", "1", "-l", "1", "-singlefile", dir.filePath("preview.pdf"),
                                      screens + QStringLiteral("/labels-print-preview")});
    QCOMPARE(rc, 0);
}

void TestLabels::previewWindow()
{
    Page page(QSize(1280, 800));
    BarcodeLabel label(item(R"({"id":8,"productName":"Masala Chai","sku":"TEA-250","sellingPrice":1499})"), &page);
    page.show();
    label.show();
    label.findChild<QSpinBox*>("labelCopies")->setValue(30);
    // Stays -1 if the timer finds no preview dialog, so the comparison at the end fails instead of
    // passing unnoticed.
    int previewPages = -1;
    // Armed before the click because previewPages is read as soon as the click returns: the
    // preview has to open, be counted and be rejected while the click is still being handled.
    QTimer::singleShot(200, this, [&] {
        auto* preview = page.findChild<QPrintPreviewDialog*>();
        if (!preview)
            return;
        previewPages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->reject();
    });
    QTest::mouseClick(label.findChild<QPushButton*>("labelPreview"), Qt::LeftButton);
    QCOMPARE(previewPages, 2); // the same painting as the print: 24 labels a page
}

void TestLabels::scanFrames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << "4006381333931" << 2;
    QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << "QVR42" << 2;
    QTest::newRow("QR web address") << int(ZXing::BarcodeFormat::QRCode) << "https://quorvix.in/p/42" << 3;
}

void TestLabels::scanFrames()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(int, scale);
    const QImage code = codeImage(ZXing::BarcodeFormat(format), text, scale);
    // An EAN-13 code has 95 modules, so at scale 2 its picture is 95 * 2 + 2 * 20 = 230 wide and
    // 80 high, inside the 260×170 box. A larger fixture would fail for its size and say nothing
    // about the decoder.
    QVERIFY2(code.width() <= ScanBox::width && code.height() <= ScanBox::height, "fixture larger than the scan box");
    QCOMPARE(decodeScanFrame(cameraFrame(code)), text);
    // A 1280×720 camera shown in a 480×280 area: the box covers more of the frame.
    QImage wide(1280, 720, QImage::Format_RGB32);
    wide.fill(QColor(150, 146, 140));
    // Moved 90 right and 60 down on purpose. The EAN-13 picture then spans x 615 to 845, beyond an
    // unscaled 260 pixel box around the centre (about 510 to 770) but inside the 669 pixel one.
    // The painter is a temporary, so it has finished before the frame is read.
    QPainter(&wide).drawImage(QPoint(640 - code.width() / 2 + 90, 360 - code.height() / 2 + 60), code);
    const QRect box = scanBoxInFrame(wide.size(), QSize(480, 280));
    QCOMPARE(box.size(), QSize(669, 437)); // 260×170 at 280/720 of a pixel
    QCOMPARE(box.center(), wide.rect().center());
    QCOMPARE(decodeScanFrame(wide, box), text);
}

void TestLabels::scanBoxOnly()
{
    const QImage code = codeImage(ZXing::BarcodeFormat::EAN13, QStringLiteral("4006381333931"), 2);
    // The picture ends at row 8 + 80 = 88, while a 170 pixel box centred in 480 rows starts at row
    // 155, so the two do not touch.
    const QImage corner = cameraFrame(code, QPoint(8, 8));
    // Reading the whole frame first proves that the code itself is good, so the empty result on
    // the next line can come only from the box.
    QCOMPARE(decodeScanFrame(corner, corner.rect()), QStringLiteral("4006381333931")); // readable as such
    QCOMPARE(decodeScanFrame(corner), QString());
    QCOMPARE(decodeScanFrame(cameraFrame(QImage(200, 120, QImage::Format_RGB32))), QString()); // nothing: no text
    QCOMPARE(decodeScanFrame(QImage()), QString());
}

void TestLabels::frameGate()
{
    // admit() changes the gate, so the order of these calls is part of the test. The interval runs
    // from the last admitted frame, not from release() or a refused one: 160 passes although 150
    // was refused 10 ms before, and 259 fails because it is 99 ms after 160.
    FrameGate gate(100);
    QVERIFY(gate.admit(0));
    QVERIFY(!gate.admit(150)); // a decode is still running
    gate.release();
    QVERIFY(gate.admit(160));
    gate.release();
    QVERIFY(!gate.admit(259)); // at most ten a second
    QVERIFY(gate.admit(260));
}

void TestLabels::cameraFailures_data()
{
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Three differently worded errors, matched on "busy", "in use" and "EBUSY", must end in this
    // one sentence.
    const QString busy = QStringLiteral("The camera is in use by another program.");
    QTest::newRow("no camera") << false << QString() << kNoCamera;
    QTest::newRow("V4L2 busy") << true << QStringLiteral("Could not open device: Device or resource busy") << busy;
    QTest::newRow("in use") << true << QStringLiteral("Camera is in use.") << busy;
    QTest::newRow("errno name") << true << QStringLiteral("VIDIOC_STREAMON failed: EBUSY") << busy;
    // A message of blanks counts as no message and gets a general text, while the "other" row
    // shows an unrecognised message unchanged.
    QTest::newRow("silent") << true << QStringLiteral("  ") << QStringLiteral("The camera could not be started.");
    QTest::newRow("other") << true << QStringLiteral("Unsupported pixel format") << QStringLiteral("Unsupported pixel format");
}

void TestLabels::cameraFailures()
{
    QFETCH(bool, found);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(CameraScanner::failureText(found, message), shown);
}

void TestLabels::noCamera()
{
    // With a camera attached the scanner would try to open it, and the outcome would depend on the
    // machine.
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera");
    for (const QSize size : {QSize(1280, 800), QSize(1024, 640)}) {
        Page page(size);
        auto* scanner = new CameraScanner(&page);
        QSignalSpy found(scanner, &CameraScanner::detected);
        QSignalSpy closes(scanner, &CameraScanner::closeRequested);
        page.show();
        scanner->show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(scanner->errorText(), kNoCamera);
        QVERIFY(!scanner->cameraRunning());
        QVERIFY(!scanner->findChild<QLabel*>("scannerHint")->isVisible());
        // The view must keep its height even with no picture in it, so that the error does not
        // collapse the dialog.
        QVERIFY(scanner->findChild<QWidget*>("scanView")->height() >= 220);
        QVERIFY(!test::grabToPng(&page, QStringLiteral("labels-scanner-%1").arg(size.width())).isEmpty());
        QTest::mouseClick(scanner->findChild<QPushButton*>("scannerClose"), Qt::LeftButton);
        QCOMPARE(closes.count(), 1);
        QCOMPARE(found.count(), 0);
        delete scanner; // the owner removes it; nothing is left to stop
    }
}

void TestLabels::detectionStopsOnce()
{
    Page page(QSize(1280, 800));
    auto* scanner = new FedScanner(&page);
    // Filled inside the signal handler, because cameraRunning() read after the signal could not
    // tell stopping before the report from stopping after it.
    QList<bool> runningWhenReported;
    connect(scanner, &CameraScanner::detected, this,
            [&](const QString&) { runningWhenReported.append(scanner->cameraRunning()); });
    QSignalSpy found(scanner, &CameraScanner::detected);
    QSignalSpy closes(scanner, &CameraScanner::closeRequested);
    page.show();
    scanner->show();
    QVERIFY(scanner->cameraRunning());
    QCOMPARE(scanner->errorText(), QString());
    QVERIFY(scanner->findChild<QLabel*>("scannerHint")->isVisible());

    // An empty table top finds nothing and says nothing.
    QImage empty(640, 480, QImage::Format_RGB32);
    empty.fill(QColor(150, 146, 140));
    scanner->videoSink()->setVideoFrame(videoFrame(empty));
    // Leaves time for a decode to finish; checking at once would pass even if the empty frame were
    // about to produce a result.
    QTest::qWait(150);
    QCOMPARE(found.count(), 0);
    QCOMPARE(scanner->errorText(), QString());

    const QString url = QStringLiteral("https://quorvix.in/p/42");
    const QImage qr = cameraFrame(codeImage(ZXing::BarcodeFormat::QRCode, url, 3));
    // A camera keeps sending frames; those arriving while a decode runs are skipped.
    for (int i = 0; i < 50 && found.isEmpty(); ++i) {
        scanner->videoSink()->setVideoFrame(videoFrame(qr));
        QTest::qWait(120);
    }
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toString(), url);
    QCOMPARE(runningWhenReported, QList<bool>{false}); // stopped before reporting

    // Later codes are not reported; closing reports only the close.
    const QImage ean = cameraFrame(codeImage(ZXing::BarcodeFormat::EAN13, QStringLiteral("4006381333931"), 2));
    for (int i = 0; i < 3; ++i) {
        // Spacing the frames out means that a skipped frame cannot explain the silence, and the
        // longer wait after the loop gives a late decode time to show itself.
        QTest::qWait(120);
        scanner->videoSink()->setVideoFrame(videoFrame(ean));
    }
    QTest::qWait(200);
    QCOMPARE(found.count(), 1);
    QTest::mouseClick(scanner->findChild<ModalDialog*>(), Qt::LeftButton, {}, QPoint(12, 12));
    // Just one request, counted after the backdrop click, also shows that the detection did not
    // ask to close by itself.
    QCOMPARE(closes.count(), 1);
    QVERIFY(!scanner->cameraRunning());
    // Deleting the scanner here, as its owner would, also ends the connection whose lambda refers
    // to local variables.
    delete scanner;
}

// Creates the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
