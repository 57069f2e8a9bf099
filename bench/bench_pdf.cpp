// Billing document PDF: median warm render time of a one-page invoice with logo and signature and
// of a 60-line invoice, and the one-page file's size.
//   build/bench/bench_pdf [RUNS]      (offscreen; no display needed)
#include "pdf/DocumentPdf.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Draws a filled ellipse on a transparent ground and returns it as a PNG data URL. The margin is a
// tenth of each side: a 600 x 300 image leaves 60 pixels left and right, and 30 above and below.
QString pngDataUrl(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.drawEllipse(QRect(0, 0, w, h).adjusted(w / 10, h / 10, -w / 10, -h / 10));
    // The painter has to let go of the image before it is saved, so that all drawing has reached
    // the pixels.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QJsonObject invoice(int lines, bool images)
{
    QJsonArray items;
    for (int i = 1; i <= lines; ++i)
        items.append(QJsonObject{{"productName", QStringLiteral("Product number %1").arg(i)}, {"description", i % 5 == 0 ? "Size L\nColour blue" : ""},
            {"hsnSac", "6205"}, {"quantity", i % 7 + 1}, {"rate", 199.5 + i}, {"taxRate", i % 3 == 0 ? 12 : 18}, {"unit", "pcs"}});
    QJsonObject company{{"name", "Shree Ganesh Traders"}, {"address", "12 MG Road, Shivaji Nagar, Pune, Maharashtra 411005"},
        {"gstin", "27ABCDE1234F1Z5"}, {"phone", "+91 98220 12345"}, {"email", "accounts@ganeshtraders.in"}};
    QJsonObject payload{{"documentType", "invoice"}, {"items", items},
        {"client", QJsonObject{{"name", "Asha Textiles Pvt Ltd"}, {"address", "Plot 7, Industrial Estate, Surat, Gujarat"}}},
        {"invoice", QJsonObject{{"number", "INV-0042"}, {"issueDate", "2026-04-20"}}},
        {"payment", QJsonObject{{"taxRate", 18}, {"discount", 100}}}, {"notes", "Goods once sold will not be taken back."}};
    // The logo goes into `company` before that object is put into the payload. JSON objects are
    // values, so a later change to `company` wouldn't reach the record.
    if (images) {
        company.insert("logoUrl", pngDataUrl(512, 512, QColor(29, 78, 216)));
        payload.insert("signature", QJsonObject{{"imageData", pngDataUrl(600, 300, QColor(11, 31, 92))}});
    }
    payload.insert("company", company);
    return {{"payload", payload}, {"billNumber", "INV-0042"}};
}

// Renders the same record `runs` times after one untimed render, and prints the spread. `runs`
// must be at least 1, because the median, first and last elements are read without a check.
void measure(const char* name, const QJsonObject& record, int runs)
{
    const qv::BankDetails bank{"Shree Ganesh Traders", "HDFC Bank", "50200012345678", "HDFC0001234", "FC Road, Pune", {}};
    QByteArray pdf = qv::renderDocumentPdf(record, {}, bank); // warm-up: fonts registered, caches filled
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Only the render lies between timer start and reading; building the record and its images
        // happened in the caller. The last result is kept for the size column.
        pdf = qv::renderDocumentPdf(record, {}, bank);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With an even count the median is the upper of the two middle values: of 30 runs, index 15. A
    // KB here is 1024 bytes.
    std::printf("%-34s median %6.2f ms  min %6.2f ms  max %6.2f ms  size %6.1f KB\n", name, ms[ms.size() / 2], ms.front(),
        ms.back(), double(pdf.size()) / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the application object, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // `atoi` gives 0 for text that isn't a number, and the lower bound turns that or a negative
    // count into one run, which keeps `measure` within its precondition.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    // The first two cases differ only in the images, so their difference is the cost of the logo
    // and signature. The third lengthens the item table twentyfold.
    measure("one page, logo and signature", invoice(3, true), runs);
    measure("one page, no images", invoice(3, false), runs);
    measure("60 lines", invoice(60, false), runs);
    return 0;
}
