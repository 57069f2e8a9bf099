#pragma once
#include <QByteArray>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPainter;
class QPrinter;

namespace qv::catalogue {

// What every copy of a label shows: the name as plain text, the barcode picture (may be empty) and
// the price line (may be empty).
struct LabelContent {
    QString name;
    QByteArray svg;     // the picture exactly as the dialog shows it
    QSizeF barcodeSize; // its size in CSS pixels; empty without a picture
    QString price;
};

// A4 portrait with 10 mm margins: the page the label sheet is laid out on unless the user changes it.
QPageLayout labelPageLayout();

// The printable area of `layout` in CSS pixels (96 a inch).
QSizeF labelPageSize(const QPageLayout& layout);

// The lines the name takes inside a label (at least one for a non-empty name).
int labelNameLines(const QString& name);

// Paints `copies` labels onto the printer, page after page, as layoutLabelPages places them.
// Returns the number of pages painted (0 when the printer could not be opened).
int printLabels(QPrinter& printer, const LabelContent& label, int copies);

} // namespace qv::catalogue
