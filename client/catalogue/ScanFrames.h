#pragma once
#include <QRect>
#include <QSize>
#include <QString>

class QImage;

namespace qv::catalogue {

// The box in which the scanner looks for codes: centred on the live picture, in view pixels.
struct ScanBox {
    static constexpr int width = 260;
    static constexpr int height = 170;
};

// The scan box in frame pixels for a frame of `frameSize` shown scaled to cover a view of `viewSize`
// (centred, cropped at the edges). Empty for an empty frame.
QRect scanBoxInFrame(QSize frameSize, QSize viewSize);

// The text of the first code found inside `box` of `frame` (EAN-13, EAN-8, UPC-A, UPC-E, Code 128,
// Code 39 or QR Code); empty when there is none. Safe to call from any thread.
QString decodeScanFrame(const QImage& frame, const QRect& box);
// The same with the scan box centred on the frame at its own size.
QString decodeScanFrame(const QImage& frame);

// Lets through at most one frame every `intervalMs` and never a second one while a decode is running.
class FrameGate {
public:
    explicit FrameGate(qint64 intervalMs = 100) : m_interval(intervalMs) {}

    // Whether the frame arriving at `nowMs` is to be decoded; taking it marks a decode as running.
    bool admit(qint64 nowMs);
    // The running decode has finished.
    void release() { m_busy = false; }
    bool busy() const { return m_busy; }

private:
    qint64 m_interval;
    qint64 m_last = 0;
    bool m_started = false;
    bool m_busy = false;
};

} // namespace qv::catalogue
