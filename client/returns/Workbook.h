#pragma once
#include "gst/ReturnsSheets.h"

#include <QByteArray>
#include <QList>

// An Excel workbook (.xlsx) of sheets in the offline tool's layout: the title in row 1, the summary's
// labels and figures in rows 2 and 3, the headings in row 4 and the entries from row 5. Numbers are
// written as numbers, texts as inline strings.
namespace qv::workbook {

// The file's bytes; empty when the archive could not be made.
QByteArray xlsx(const QList<gst::returns::Sheet>& sheets);

// "A", "B", … "Z", "AA" for a 0-based column.
QString columnName(int column);

} // namespace qv::workbook
