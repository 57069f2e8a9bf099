// The UPI QR code on a billing PDF: the payment URI it carries, and the code itself read back by a
// barcode reader from the rendered page; none without the setting or without a UPI ID.
#include "pdf/DocumentPdf.h"
#include "pdf/UpiQr.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <DecodeHints.h>
#include <ImageView.h>
#include <ReadBarcode.h>

using namespace qv;

namespace {

// The QR codes found on the first page, rendered at 200 dpi; the page is kept as <pngName>.png
// among the screen pictures when a name is given.
QStringList qrCodesOnFirstPage(const QByteArray& pdf, const QString& pngName = {})
{
    // The folder and everything in it vanish on return, so the page must be loaded, and copied if
    // wanted, before then.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    // Closing flushes the buffered bytes to disk; pdftoppm opens the file by name and would
    // otherwise read a truncated PDF.
    file.close();
    // execute() waits for the tool to end. pdftoppm adds the page number to the given prefix and
    // pads it to the width of the page count, so the name page-1.png holds for documents of up to
    // nine pages.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"), QStringLiteral("1"),
                                                   QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), file.fileName(),
                                                   dir.filePath(QStringLiteral("page"))});
    // Grayscale8 stores one byte per pixel, which is the layout the Lum format below expects.
    const QImage page = QImage(dir.filePath(QStringLiteral("page-1.png"))).convertToFormat(QImage::Format_Grayscale8);
    // A failed rendering must not look like a page without codes: several checks expect an empty
    // list and would pass for the wrong reason.
    if (page.isNull())
        return {QStringLiteral("(no page)")};
    if (!pngName.isEmpty()) {
        QDir().mkpath(QStringLiteral(QUORVIX_SCREENS_DIR));
        // QFile::copy() refuses to overwrite, so a picture from an earlier run has to go first.
        QFile::remove(QStringLiteral(QUORVIX_SCREENS_DIR "/") + pngName + QStringLiteral(".png"));
        QFile::copy(dir.filePath(QStringLiteral("page-1.png")), QStringLiteral(QUORVIX_SCREENS_DIR "/") + pngName + QStringLiteral(".png"));
    }
    // The view borrows the pixels, so page must outlive it. QImage pads rows to four bytes, hence
    // the explicit stride: a row of 1654 pixels takes 1656 bytes.
    const ZXing::ImageView view(page.constBits(), page.width(), page.height(), ZXing::ImageFormat::Lum, int(page.bytesPerLine()));
    QStringList found;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode)))
        found << QString::fromStdWString(r.text());
    return found;
}

// Builds a bill of 2 × 500 plus 18% tax, 1180.00 in all, the amount the printed code must carry.
// The & in the company name makes the payee need escaping. upiQr sits beside the payload, not
// inside it.
QJsonObject record(bool upiQr, const QString& upiId)
{
    const QJsonObject payload{
        {"documentType", "invoice"},
        {"company", QJsonObject{{"name", "Sharma & Sons"}}},
        {"payment", QJsonObject{{"taxRate", 18}, {"upiId", upiId}, {"bankName", "State Bank of India"}, {"accountNumber", "12345678901"},
                                {"ifscCode", "SBIN0001234"}, {"branchName", "Pune Camp"}, {"accountName", "Sharma & Sons"}}},
        {"items", QJsonArray{QJsonObject{{"productName", "Basmati Rice 5kg"}, {"quantity", 2}, {"rate", 500}}}}};
    return {{"payload", payload}, {"billNumber", "INV-9"}, {"date", "2026-12-15"}, {"customer", "Kiran Mehra"}, {"upiQr", upiQr}};
}

} // namespace

class TstUpiQr : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentUri_data()
    {
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("uri");
        // The amount gets two decimals, and the empty note leaves out tn altogether. The @ of the
        // ID stays literal while the & of the payee becomes %26, as it would otherwise start a new
        // parameter.
        QTest::newRow("shop") << "sharma@okaxis" << "Sharma & Sons" << 1180.5 << ""
                              << "upi://pay?pa=sharma@okaxis&pn=Sharma%20%26%20Sons&am=1180.50&cu=INR";
        // The ID is trimmed; an empty payee, a zero amount and a blank note each drop their
        // parameter.
        QTest::newRow("no payee, no amount") << " 98765@upi " << "" << 0.0 << " " << "upi://pay?pa=98765@upi&cu=INR";
        // A blank ID gives an empty URI even though payee, amount and note are present.
        QTest::newRow("no UPI ID") << "  " << "Sharma & Sons" << 10.0 << "INV-1" << "";
        QTest::newRow("bills as the note") << "sharma@okaxis" << "Sharma" << 1860.0 << "INV-001, INV/2026/4 & more"
                                           << "upi://pay?pa=sharma@okaxis&pn=Sharma&am=1860.00&tn=INV-001%2C%20INV%2F2026%2F4%20%26%20more&cu=INR";
    }
    void paymentUri()
    {
        QFETCH(QString, upiId);
        QFETCH(QString, payee);
        QFETCH(double, amount);
        QFETCH(QString, note);
        QFETCH(QString, uri);
        QCOMPARE(pdf::upiPaymentUri(upiId, payee, amount, note), uri);
    }

    void printedOnlyWhenAskedAndPossible()
    {
        const QString upi = QStringLiteral("sharma@okaxis");
        // Shared by the checks below, so that each of them differs from the first in a single
        // point of the record.
        const BankDetails bank = documentBankDetails(record(true, upi));
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(record(true, upi), {}, bank), QStringLiteral("pdf-upi-qr")),
                 QStringList{QStringLiteral("upi://pay?pa=sharma@okaxis&pn=Sharma%20%26%20Sons&am=1180.00&tn=INV-9&cu=INR")});
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(record(false, upi), {}, bank)), QStringList{});
        // The bank details are derived again from this record; passing bank would bring the UPI ID
        // back in.
        const QJsonObject withoutUpi = record(true, QString());
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(withoutUpi, {}, documentBankDetails(withoutUpi))), QStringList{});

        // Nothing left to pay: a receipt, or a bill marked paid.
        const auto with = [&](const char* path, const char* key, const QString& value) {
            // QJsonObject hands out copies, so a nested change reaches the record only by
            // inserting each level back into its parent.
            QJsonObject r = record(true, upi);
            QJsonObject payload = r.value("payload").toObject();
            // An empty path means a key of the payload itself.
            if (QString::fromLatin1(path).isEmpty()) {
                payload.insert(QLatin1String(key), value);
            } else {
                // The payload has no "invoice" part; toObject() then yields an empty object, and
                // the insert creates the part with just this key.
                QJsonObject part = payload.value(QLatin1String(path)).toObject();
                part.insert(QLatin1String(key), value);
                payload.insert(QLatin1String(path), part);
            }
            r.insert("payload", payload);
            return r;
        };
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(with("", "documentType", "receipt"), {}, bank)), QStringList{});
        // No demand for payment: a quotation; a kacha bill says "Amount Received".
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(with("", "documentType", "quotation"), {}, bank)), QStringList{});
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(with("", "documentType", "kacha"), {}, bank)), QStringList{});
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(with("invoice", "status", "paid"), {}, bank)), QStringList{});
        // The counterpart to "paid": a status as such does not suppress the code. The count is
        // enough, since the content was compared above.
        QCOMPARE(qrCodesOnFirstPage(renderDocumentPdf(with("invoice", "status", "Pending"), {}, bank)).size(), 1);
    }
};

QTEST_MAIN(TstUpiQr)
#include "tst_upi_qr.moc"
