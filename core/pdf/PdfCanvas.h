#pragma once
#include "pdf/TextMetrics.h"

#include <QColor>
#include <QPageLayout>
#include <QList>
#include <QPen>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class QPagedPaintDevice;

// Drawing on a PDF or printer page in millimetres: origin at the top left, text y on the baseline,
// text in black and rectangles and lines stroked in grey unless told otherwise.
namespace qv::pdf {

enum class Align { Left, Right, Centre };

class Canvas {
public:
    // A PDF writer or a printer with the full page as its paint area (see pageLayoutMm).
    Canvas(QPagedPaintDevice& device, QPainter& painter);
    // A canvas that draws nothing and only counts pages: a layout run on it tells how many pages the
    // real run will take.
    Canvas();

    void text(double x, double y, const QString& text, const TextStyle& style, Align align = Align::Left);
    // Lines drawn 1.15 x the font size apart from the baseline y.
    void lines(double x, double y, const QStringList& lines, const TextStyle& style);
    void rect(double x, double y, double w, double h);
    void line(double x1, double y1, double x2, double y2);
    void line(double x1, double y1, double x2, double y2, const QColor& colour, double widthMm);
    void setTextColour(const QColor& colour);
    // A filled rectangle without border.
    void fillRect(double x, double y, double w, double h, const QColor& fill);
    // Many boxes filled as one shape, so that touching boxes show no seams (a QR code's modules).
    void fillRects(const QList<QRectF>& boxes, const QColor& fill);
    // A filled rectangle with rounded corners and a 0.2 mm border.
    void roundedRect(double x, double y, double w, double h, double radius, const QColor& border, const QColor& fill);
    // A data-URL image stretched to the box; one that cannot be decoded is skipped.
    void image(const QString& dataUrl, double x, double y, double w, double h);
    bool newPage();
    // 1 on the first page.
    int pageNumber() const { return m_page; }
    // Called after each new page starts (not for the first one).
    void setPageStarted(std::function<void(Canvas&)> started) { m_pageStarted = std::move(started); }

private:
    double dev(double mm) const { return mm * m_scale; }

    QPagedPaintDevice* m_device = nullptr;
    QPainter* m_painter = nullptr;
    int m_page = 1;
    std::function<void(Canvas&)> m_pageStarted;
    double m_scale;
    QPen m_strokePen;
    QPen m_textPen;
};

// A portrait page of any size in millimetres without margins, for a device whose whole sheet is the
// paint area: a roll cut to the length of its content. The name is what print dialogs show.
QPageLayout pageLayoutMm(double widthMm, double heightMm, const QString& name);

// The image of a data URL ("data:image/png;base64,..."), by the media type's kind (png, jpg/jpeg,
// webp; anything else is tried as PNG). Null when it cannot be decoded.
class QImage decodeDataUrlImage(const QString& dataUrl);

} // namespace qv::pdf
