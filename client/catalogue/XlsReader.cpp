/*
 * Reads the first sheet of an XLS file in two passes over the same path. The first takes what
 * FreeXL offers cell by cell, with dates and times turned back into serial day numbers; the second
 * lays the results of readXlsFormulaCells over it. The order matters, because the second pass must
 * win where both have a cell. A FreeXL failure on the way returns a message and no rows.
 */
#include "catalogue/WorkbookReader.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <freexl.h>

namespace qv::catalogue {
namespace {

QString freexlMessage(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an XLS file");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("it has no worksheet");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("its text encoding is not supported");
    default:
        return QStringLiteral("the file is damaged or not supported (code %1)").arg(code);
    }
}

// Closes the workbook on each way out of readXlsRows, including the early error returns.
class XlsHandle {
public:
    ~XlsHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

// FreeXL hands dates and times over as text; the sheet stored them as serial day numbers.
QString serialDayText(const QString& text, QDate epoch)
{
    const QString datePart = text.section(u' ', 0, 0);
    const QString timePart = text.contains(u':') ? text.section(u' ', -1) : QString();
    double serial = 0;
    // A time alone has no "-", so its day count stays 0: "06:00:00" gives 0.25. With the 1900
    // epoch, "2024-01-01 12:00:00" gives 45292.5. Text that does not parse is returned unchanged.
    if (datePart.contains(u'-')) {
        const QDate date = QDate::fromString(datePart, Qt::ISODate);
        if (!date.isValid())
            return text;
        serial = double(epoch.daysTo(date));
    }
    if (!timePart.isEmpty()) {
        const QTime time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            return text;
        serial += time.msecsSinceStartOfDay() / 86400000.0;
    }
    return shortestNumberText(serial);
}

QString xlsCellText(const FreeXL_CellValue& cell, QDate epoch)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return shortestNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return serialDayText(QString::fromUtf8(cell.value.text_value), epoch);
    default:
        return {};
    }
}

} // namespace

ImportRows readXlsRows(const QString& path)
{
    const QString failed = QStringLiteral("Could not read the workbook: %1.");
    XlsHandle xls;
    int rc = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (rc != FREEXL_OK)
        return {{}, failed.arg(freexlMessage(rc))};
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return {{}, failed.arg(QStringLiteral("it is password protected"))};
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(xls.handle, FREEXL_BIFF_DATEMODE, &dateMode);
    // The 1900 date system counts a 29 February 1900 that never existed. Starting at 30 December
    // 1899 makes up for it from 1 March 1900 on, which is day 61.
    const QDate epoch = dateMode == FREEXL_BIFF_DATEMODE_1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);

    unsigned int rows = 0;
    unsigned short columns = 0;
    // The dimensions and cell calls work on the selected sheet, so the selection has to come
    // first.
    if ((rc = freexl_select_active_worksheet(xls.handle, 0)) != FREEXL_OK ||
        (rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns)) != FREEXL_OK)
        return {{}, failed.arg(freexlMessage(rc))};

    SparseSheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if ((rc = freexl_get_cell_value(xls.handle, r, c, &cell)) != FREEXL_OK)
                return {{}, failed.arg(freexlMessage(rc))};
            const QString text = xlsCellText(cell, epoch);
            if (!text.isEmpty())
                sheet[int(r)][int(c)] = text;
        }
    }
    // This opens the file a second time. When it finds nothing, the map is empty and FreeXL's
    // cells stand as they are.
    const SparseSheet formulas = readXlsFormulaCells(path);
    for (auto row = formulas.cbegin(); row != formulas.cend(); ++row)
        for (auto cell = row->cbegin(); cell != row->cend(); ++cell) {
            // An empty formula result removes what FreeXL may have given for the cell, which keeps
            // the rule that the sheet holds non-empty cells.
            if (cell.value().isEmpty())
                sheet[row.key()].remove(cell.key());
            else
                sheet[row.key()][cell.key()] = cell.value();
        }
    return {usedRangeRows(sheet), {}};
}

} // namespace qv::catalogue
