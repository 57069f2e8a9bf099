#pragma once
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace qv::catalogue {

// --- What one label shows -----------------------------------------------------------------------

// The code of an item's label: its barcode, else its SKU, else "QVR" and its id; trimmed.
QString labelCode(const QJsonObject& item);
// True when the item has no barcode of its own (the label offers to save the code it shows).
bool labelCodeGenerated(const QJsonObject& item);
// "₹ 1499.00" for a non-zero selling price (two decimals, no grouping); empty for 0 or missing.
QString labelPriceText(const QJsonObject& item);
// The number of labels for the typed "Copies" text: empty, 0 or non-numeric as 1; fraction dropped;
// limited to 1..200.
int labelCopies(const QString& typed);

// --- Label and page geometry (CSS pixels, 96 a inch) --------------------------------------------

struct LabelMetrics {
    static constexpr double width = 200;     // border and padding included
    static constexpr double border = 1;      // solid, #ddd
    static constexpr double radius = 6;      // corner radius
    static constexpr double padding = 8;
    static constexpr double nameSize = 12;   // semibold
    static constexpr double nameLine = 14;   // line height of one name line
    static constexpr double nameGap = 4;     // below the name
    static constexpr double priceSize = 13;  // bold
    static constexpr double priceLine = 15;
    static constexpr double priceGap = 2;    // above the price
    static constexpr double gap = 8;         // between labels, both ways
    static constexpr double pageMargin = 10; // around the sheet on every page
};

// The parts of one label, relative to its top-left corner. Everything is centred; a barcode wider
// than the space inside the border and padding is scaled down to fit, keeping its proportions.
struct LabelGeometry {
    QSizeF size;
    QRectF name;    // empty height when the name has no lines
    QRectF barcode; // empty when there is no picture
    QRectF price;   // empty when there is no price line
};
LabelGeometry labelGeometry(QSizeF barcodeSize, int nameLines, bool hasPrice);

// The labels of each printed page: `copies` labels of `labelSize` placed left to right in rows that
// wrap, 8 apart, inside a 10 px margin; a label never straddles two pages. A page too small for one
// label still holds one per page. No pages for copies below 1.
QList<QList<QRectF>> layoutLabelPages(QSizeF pageSize, QSizeF labelSize, int copies);

} // namespace qv::catalogue
