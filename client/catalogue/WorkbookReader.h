#pragma once
#include <QMap>
#include <QString>

#include "catalogue/ItemImport.h"

// Workbook readers behind readImportRows.
namespace qv::catalogue {

// A number as its shortest decimal text, written out in full from 1e-7 up to 1e21 (2273546838467,
// 0.1, 12.5); exponent form outside that range.
QString shortestNumberText(double value);

// The first worksheet of an XLSX (Office Open XML) workbook.
ImportRows readXlsxRows(const QString& path);
// The first worksheet of an XLS (BIFF) workbook.
ImportRows readXlsRows(const QString& path);

// Non-empty cells by 0-based row and column, turned into rows over the used range: wholly empty rows
// dropped, every row starting at the leftmost used column and ending at its own last used cell.
using SparseSheet = QMap<int, QMap<int, QString>>;
QList<QStringList> usedRangeRows(const SparseSheet& sheet);

// The cells of an XLS file's first worksheet that FreeXL leaves out or reads poorly: formula results
// (numbers, texts, booleans, errors) and typed booleans as "true"/"false". Empty when unreadable.
SparseSheet readXlsFormulaCells(const QString& path);

} // namespace qv::catalogue
