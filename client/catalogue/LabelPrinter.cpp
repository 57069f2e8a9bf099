/*
 * Paints copies of one label onto a printer, measured in CSS pixels. printLabels counts the lines
 * of the name, gets one geometry for the label and the boxes of every page, and draws the same
 * content into each box under a painter scaled to the printer's resolution. layoutName breaks the
 * name both when its lines are counted and when it is painted, so the height reserved fits the
 * text drawn; both uses must keep the same font and width.
 */
#include "catalogue/LabelPrinter.h"

#include "catalogue/LabelLayout.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace qv::catalogue {
namespace {

QFont labelFont(double pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    return font;
}

double innerWidth()
{
    return LabelMetrics::width - 2 * (LabelMetrics::border + LabelMetrics::padding);
}

// The name broken into centred lines of the label's inner width, one line every nameLine pixels.
void layoutName(QTextLayout& layout)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int i = 0;; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where this line ends, so it must be set before the next createLine,
        // which starts from there.
        line.setLineWidth(innerWidth());
        // The step is the fixed nameLine and not the font's own line height, because labelGeometry
        // reserves the name in those units: three lines start at 0, 14 and 28 and take 42.
        line.setPosition(QPointF(0, i * LabelMetrics::nameLine));
    }
    layout.endLayout();
}

void paintLabel(QPainter& painter, const QRectF& box, const LabelContent& label, const LabelGeometry& g,
                QSvgRenderer& barcode)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), LabelMetrics::border));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the outline is drawn half a border inwards to stay
    // within the label.
    const double half = LabelMetrics::border / 2;
    painter.drawRoundedRect(QRectF(QPointF(0, 0), g.size).adjusted(half, half, -half, -half),
                            LabelMetrics::radius, LabelMetrics::radius);
    painter.setPen(Qt::black);
    if (!label.name.isEmpty()) {
        QTextLayout name(label.name, labelFont(LabelMetrics::nameSize, QFont::DemiBold));
        layoutName(name);
        name.draw(&painter, g.name.topLeft());
    }
    if (!g.barcode.isEmpty() && barcode.isValid())
        barcode.render(&painter, g.barcode);
    if (!g.price.isEmpty()) {
        painter.setFont(labelFont(LabelMetrics::priceSize, QFont::Bold));
        painter.drawText(g.price, Qt::AlignCenter, label.price);
    }
    painter.restore();
}

} // namespace

QPageLayout labelPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QSizeF labelPageSize(const QPageLayout& layout)
{
    return layout.paintRect(QPageLayout::Inch).size() * 96.0;
}

int labelNameLines(const QString& name)
{
    if (name.isEmpty())
        return 0;
    QTextLayout layout(name, labelFont(LabelMetrics::nameSize, QFont::DemiBold));
    layoutName(layout);
    return layout.lineCount();
}

int printLabels(QPrinter& printer, const LabelContent& label, int copies)
{
    const LabelGeometry geometry =
        labelGeometry(label.svg.isEmpty() ? QSizeF() : label.barcodeSize, labelNameLines(label.name),
                      !label.price.isEmpty());
    const auto pages = layoutLabelPages(labelPageSize(printer.pageLayout()), geometry.size, std::max(1, copies));
    QSvgRenderer barcode(label.svg);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // At 300 dots an inch the factor is 3.125, so a label 200 wide covers 625 device pixels.
    const double scale = printer.resolution() / 96.0; // lay out in CSS pixels
    painter.scale(scale, scale);
    for (qsizetype page = 0; page < pages.size(); ++page) {
        // A refused page ends the run with the number of pages finished so far: failing before the
        // third returns 2.
        if (page > 0 && !printer.newPage())
            return int(page);
        for (const QRectF& box : pages.at(page))
            paintLabel(painter, box, label, geometry, barcode);
    }
    painter.end();
    return int(pages.size());
}

} // namespace qv::catalogue
