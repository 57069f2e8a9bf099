/*
 * Turns sheet content into text: one function writes a number with the fewest digits that still
 * identify it, the other turns a sparse sheet into lists of cells counted from its leftmost used
 * column.
 */
#include "catalogue/WorkbookReader.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::catalogue {

QString shortestNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // Shortest round-trip digits, then placed the way ECMAScript's Number::toString places them.
    const QString e = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype ePos = e.indexOf(u'e');
    QString digits = e.left(ePos).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    // 1234.5 arrives as 1.2345e+03, so n is 4 and the point follows the fourth digit; 0.05 gives n
    // = -1, hence one zero after "0.".
    const int n = e.mid(ePos + 1).toInt() + 1; // position of the decimal point after the first digit
    const int k = int(digits.size());
    QString out;
    if (k <= n && n <= 21)
        out = digits + QString(n - k, u'0');
    else if (0 < n && n <= 21)
        out = digits.left(n) + u'.' + digits.mid(n);
    else if (-6 < n && n <= 0)
        out = QStringLiteral("0.") + QString(-n, u'0') + digits;
    else
        out = digits.left(1) + (k > 1 ? u'.' + digits.mid(1) : QString()) + u'e' + (n - 1 >= 0 ? u'+' : u'-') +
              QString::number(std::abs(n - 1));
    return value < 0 ? u'-' + out : out;
}

QList<QStringList> usedRangeRows(const SparseSheet& sheet)
{
    int firstColumn = std::numeric_limits<int>::max();
    for (const auto& row : sheet)
        if (!row.isEmpty())
            firstColumn = std::min(firstColumn, row.firstKey());
    QList<QStringList> rows;
    for (const auto& row : sheet) {
        // Empty rows are dropped, so an index in the result is not a sheet row number; lastKey()
        // also needs an entry.
        if (row.isEmpty())
            continue;
        // Each list ends at its row's own last cell, so lengths can differ; gaps stay empty.
        QStringList cells(row.lastKey() - firstColumn + 1);
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            cells[it.key() - firstColumn] = it.value();
        rows.append(cells);
    }
    return rows;
}

} // namespace qv::catalogue
