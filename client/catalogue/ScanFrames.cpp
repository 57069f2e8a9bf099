/*
 * Reads a code from a picture by mapping the on-screen scan box to frame pixels, cropping the
 * frame to it and handing the grey pixels to ZXing. FrameGate limits how often this is done; each
 * admitted frame needs a release() before another can pass. The define has to precede the ZXing
 * headers to affect them.
 */
#define ZX_USE_UTF8
#include "catalogue/ScanFrames.h"

#include <BarcodeFormat.h>
#include <DecodeHints.h>
#include <ImageView.h>
#include <ReadBarcode.h>

#include <QImage>

#include <algorithm>
#include <cmath>

namespace qv::catalogue {

QRect scanBoxInFrame(QSize frameSize, QSize viewSize)
{
    if (frameSize.isEmpty())
        return {};
    const QSize view = viewSize.isEmpty() ? frameSize : viewSize;
    // Covering takes the larger ratio: a 1280x720 frame in a 640x480 view gives about 0.667, so
    // the box is 390x255 frame pixels.
    const double scale = std::max(double(view.width()) / frameSize.width(), double(view.height()) / frameSize.height());
    const int w = int(std::lround(ScanBox::width / scale));
    const int h = int(std::lround(ScanBox::height / scale));
    const QRect box((frameSize.width() - w) / 2, (frameSize.height() - h) / 2, w, h);
    return box.intersected(QRect(QPoint(0, 0), frameSize));
}

QString decodeScanFrame(const QImage& frame, const QRect& box)
{
    const QRect area = box.intersected(frame.rect());
    if (area.isEmpty())
        return {};
    const QImage crop = frame.copy(area).convertToFormat(QImage::Format_Grayscale8);
    // The view only points into crop, which must outlive the read.
    const ZXing::ImageView view(crop.constBits(), crop.width(), crop.height(), ZXing::ImageFormat::Lum,
                                int(crop.bytesPerLine()));
    using F = ZXing::BarcodeFormat;
    const auto hints = ZXing::DecodeHints()
                           .setFormats(F::EAN13 | F::EAN8 | F::UPCA | F::UPCE | F::Code128 | F::Code39 | F::QRCode)
                           .setMaxNumberOfSymbols(1);
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            return QString::fromStdString(result.text());
    }
    return {};
}

QString decodeScanFrame(const QImage& frame)
{
    return decodeScanFrame(frame, scanBoxInFrame(frame.size(), frame.size()));
}

bool FrameGate::admit(qint64 nowMs)
{
    if (m_busy || (m_started && nowMs - m_last < m_interval))
        return false;
    // Lets the first frame pass whatever its time.
    m_started = true;
    m_last = nowMs;
    m_busy = true;
    return true;
}

} // namespace qv::catalogue
