#include "pdf/UpiQr.h"

#include <QUrl>

#include <BitMatrix.h>
#include <MultiFormatWriter.h>

namespace qv::pdf {

namespace {

// "@" may stand in a query as it is, and payment apps read a UPI ID the way merchants print it.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value.trimmed(), "@")); }

} // namespace

QString upiPaymentUri(const QString& upiId, const QString& payeeName, double amount, const QString& note)
{
    if (upiId.trimmed().isEmpty())
        return {};
    QString uri = QStringLiteral("upi://pay?pa=") + encoded(upiId);
    if (!payeeName.trimmed().isEmpty())
        uri += QStringLiteral("&pn=") + encoded(payeeName);
    if (amount > 0)
        uri += QStringLiteral("&am=") + QString::number(amount, 'f', 2);
    if (!note.trimmed().isEmpty())
        uri += QStringLiteral("&tn=") + encoded(note);
    return uri + QStringLiteral("&cu=INR");
}

QrModules encodeQr(const QString& text)
{
    QrModules out;
    try {
        // Margin 0 and size 0: one matrix cell per module.
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                            .setMargin(0)
                                            .setEccLevel(4) // M on zxing's 0..8 scale
                                            .encode(text.toStdString(), 0, 0);
        if (matrix.width() == 0 || matrix.width() != matrix.height())
            return {};
        out.size = matrix.width();
        out.dark.resize(static_cast<size_t>(out.size * out.size));
        for (int y = 0; y < out.size; ++y)
            for (int x = 0; x < out.size; ++x)
                out.dark[static_cast<size_t>(y * out.size + x)] = matrix.get(x, y);
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

} // namespace qv::pdf
