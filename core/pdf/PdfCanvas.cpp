/*
 * Draws text, lines, boxes and images on a paged device from positions in millimetres, and decodes
 * data-URL images through a cache that outlives a single canvas. Between calls the painter holds
 * the grey stroke pen and no brush; a method that sets another pen or brush puts these back, since
 * rect and the plain line rely on them. Text has its own pen, whose colour lasts until it is
 * changed. Without a painter the drawing methods return early, while newPage still counts pages
 * and calls its hook, so a layout can run without output.
 */
#include "pdf/PdfCanvas.h"

#include "pdf/PdfFonts.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QPageSize>

#include <cmath>
#include <list>
#include <mutex>

namespace qv::pdf {

namespace {

// Images are kept at no more than this resolution for their box: enough for print, small files.
constexpr double kImageDotsPerMm = 300 / 25.4;

// Decoded and scaled images by data-URL digest and box size: the same logo and signature appear on
// every document, and decoding plus smooth scaling dominates a one-page render. Small LRU, shared by
// the threads that render.
class ImageCache {
public:
    // Returns the image cut down to at most maxW by maxH pixels, or a null image when it cannot be
    // decoded. Null results are stored too, so a bad URL is not decoded again while its entry
    // lasts.
    QImage get(const QString& dataUrl, int maxW, int maxH)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Hashes the raw UTF-16 data, two bytes per character. Keeping the digest instead of the
        // URL keeps the entries small.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(dataUrl.constData()), dataUrl.size() * 2));
        const QByteArray digest = hash.result();
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->digest == digest && it->maxW == maxW && it->maxH == maxH) {
                    // splice relinks the node without invalidating the iterator, so it->image can
                    // still be read afterwards.
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    return it->image;
                }
            }
        }
        // Decoding runs without the lock so that other threads are not held up. Two threads that
        // miss on the same image may each add an entry; lookups stop at the newer one and the
        // other ages out.
        QImage img = decodeDataUrlImage(dataUrl);
        if (!img.isNull() && (img.width() > maxW || img.height() > maxH))
            img = img.scaled(std::min(img.width(), maxW), std::min(img.height(), maxH), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
        std::lock_guard lock(m_mutex);
        m_entries.push_front({digest, maxW, maxH, img});
        if (m_entries.size() > kCapacity)
            m_entries.pop_back();
        return img;
    }

private:
    static constexpr std::size_t kCapacity = 8;
    struct Entry {
        QByteArray digest;
        int maxW;
        int maxH;
        QImage image;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries;
};

ImageCache& imageCache()
{
    // Created on first use; the language makes this initialisation happen once even when several
    // threads arrive together.
    static ImageCache cache;
    return cache;
}

} // namespace

QImage decodeDataUrlImage(const QString& dataUrl)
{
    const QString trimmed = dataUrl.trimmed();
    const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
    if (!trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) || comma < 0)
        return {};
    // Only the header is lowercased, since base64 data is case-sensitive.
    // "data:image/jpeg;base64,..." gives "image/jpeg;base64", and the media type is the part
    // before the first semicolon.
    const QString header = trimmed.mid(5, comma - 5).toLower();
    const QString mediaType = header.section(QLatin1Char(';'), 0, 0).trimmed();
    const QByteArray payload = trimmed.mid(comma + 1).toLatin1();
    const QByteArray bytes = header.contains(QLatin1String(";base64"))
        ? QByteArray::fromBase64(payload)
        : QByteArray::fromPercentEncoding(payload);
    // Media types other than the ones below are tried as PNG, including an empty one.
    const char* format = "PNG";
    if (mediaType.endsWith(QLatin1String("/jpeg")) || mediaType.endsWith(QLatin1String("/jpg")))
        format = "JPEG";
    else if (mediaType.endsWith(QLatin1String("/webp")))
        format = "WEBP";
    QImage image;
    if (!image.loadFromData(bytes, format))
        return {};
    return image;
}

QPageLayout pageLayoutMm(double widthMm, double heightMm, const QString& name)
{
    // Exact: a fuzzy match would round a custom length to the nearest standard sheet.
    const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, name, QPageSize::ExactMatch);
    // Without margins, positions count from the corner of the sheet. Portrait keeps width and
    // height as given, even for a sheet wider than tall.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The scale is device dots per millimetre, for example 300 / 25.4 = 11.8 at 300 dpi. The stroke
// pen's width reads m_scale, so that member must be declared before the pen.
Canvas::Canvas(QPagedPaintDevice& device, QPainter& painter)
    : m_device(&device)
    , m_painter(&painter)
    , m_scale(device.logicalDpiX() / 25.4)
    , m_strokePen(QColor(120, 120, 120), 0.5 * m_scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)
    , m_textPen(Qt::black)
{
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setPen(m_strokePen);
}

Canvas::Canvas()
    : m_scale(1)
{
}

void Canvas::text(double x, double y, const QString& text, const TextStyle& style, Align align)
{
    if (!m_painter)
        return;
    if (text.isEmpty())
        return;
    if (align != Align::Left) {
        const double w = textWidth(text, style);
        // x is the right end or the middle of the text: right-aligned at 194, a text 20 mm wide
        // starts at 174.
        x -= align == Align::Right ? w : w / 2;
    }
    ensureFontsFor(text);
    m_painter->setFont(documentFont(style.bold, style.size));
    m_painter->setPen(m_textPen);
    m_painter->drawText(QPointF(dev(x), dev(y)), text);
    m_painter->setPen(m_strokePen);
}

void Canvas::lines(double x, double y, const QStringList& lines, const TextStyle& style)
{
    const double pitch = lineHeight(style.size);
    for (const QString& l : lines) {
        text(x, y, l, style);
        // An empty string draws nothing but still moves down one line, so blank lines keep their
        // space.
        y += pitch;
    }
}

void Canvas::rect(double x, double y, double w, double h)
{
    if (!m_painter)
        return;
    m_painter->drawRect(QRectF(dev(x), dev(y), dev(w), dev(h)));
}

void Canvas::line(double x1, double y1, double x2, double y2)
{
    if (!m_painter)
        return;
    m_painter->drawLine(QPointF(dev(x1), dev(y1)), QPointF(dev(x2), dev(y2)));
}

void Canvas::line(double x1, double y1, double x2, double y2, const QColor& colour, double widthMm)
{
    if (!m_painter)
        return;
    m_painter->setPen(QPen(colour, dev(widthMm), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    m_painter->drawLine(QPointF(dev(x1), dev(y1)), QPointF(dev(x2), dev(y2)));
    m_painter->setPen(m_strokePen);
}

void Canvas::setTextColour(const QColor& colour)
{
    m_textPen.setColor(colour);
}

void Canvas::fillRect(double x, double y, double w, double h, const QColor& fill)
{
    if (!m_painter)
        return;
    m_painter->fillRect(QRectF(dev(x), dev(y), dev(w), dev(h)), fill);
}

void Canvas::fillRects(const QList<QRectF>& boxes, const QColor& fill)
{
    if (!m_painter)
        return;
    QPainterPath path;
    // With the default odd-even rule an area covered by two boxes would count as outside.
    // simplified() then merges the boxes into one outline, so touching boxes leave no inner edges
    // that could show as hairlines.
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& b : boxes)
        path.addRect(QRectF(dev(b.x()), dev(b.y()), dev(b.width()), dev(b.height())));
    m_painter->fillPath(path.simplified(), fill);
}

void Canvas::roundedRect(double x, double y, double w, double h, double radius, const QColor& border, const QColor& fill)
{
    if (!m_painter)
        return;
    m_painter->setPen(QPen(border, dev(0.2)));
    m_painter->setBrush(fill);
    m_painter->drawRoundedRect(QRectF(dev(x), dev(y), dev(w), dev(h)), dev(radius), dev(radius));
    // With the brush left set, later rect calls would be filled instead of outlined.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setPen(m_strokePen);
}

void Canvas::image(const QString& dataUrl, double x, double y, double w, double h)
{
    if (!m_painter)
        return;
    // Rounded up to whole pixels: a box 20 mm wide allows 236.2, so 237. The limits are part of
    // the cache key, so one logo in two box sizes takes two entries.
    const int maxW = static_cast<int>(std::ceil(w * kImageDotsPerMm));
    const int maxH = static_cast<int>(std::ceil(h * kImageDotsPerMm));
    const QImage img = imageCache().get(dataUrl, maxW, maxH);
    if (img.isNull())
        return;
    m_painter->drawImage(QRectF(dev(x), dev(y), dev(w), dev(h)), img);
}

bool Canvas::newPage()
{
    const bool ok = !m_device || m_device->newPage();
    // Counted before the hook runs, so the hook sees the new page's number. Both steps happen even
    // when the device fails, which the caller learns only from the result.
    ++m_page;
    if (m_pageStarted)
        m_pageStarted(*this);
    return ok;
}

} // namespace qv::pdf
