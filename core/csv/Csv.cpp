/*
 * Reads CSV text into rows and writes values back as CSV. parseCsv walks the characters once with
 * a single quoting flag and passes cell and row ends to Reader, which holds the unfinished cell,
 * the unfinished row and the completed rows. Writing builds up from csvCell through csvRow to
 * csvFile.
 */
#include "csv/Csv.h"

#include "format/Format.h"

#include <algorithm>

namespace qv::csv {

namespace {

class Reader {
public:
    explicit Reader(ReadOptions options) : m_options(options) {}

    void endCell()
    {
        m_row.append(m_options.trimCells ? m_cell.trimmed() : m_cell);
        m_cell.clear();
    }

    void endRow()
    {
        // Closes the pending cell first, so a row has at least one cell here and an empty line
        // becomes one blank cell, which is then dropped.
        endCell();
        const bool blank = std::all_of(m_row.cbegin(), m_row.cend(), [](const QString& c) { return c.trimmed().isEmpty(); });
        if (!blank)
            m_rows.append(m_row);
        m_row.clear();
    }

    QList<QStringList> finish()
    {
        // Text after the last line end still forms a row: "a," leaves "a" in the row and gives two
        // cells. After a final line end both are empty, so nothing is added.
        if (!m_cell.isEmpty() || !m_row.isEmpty())
            endRow();
        return m_rows;
    }

    QString& cell() { return m_cell; }

private:
    ReadOptions m_options;
    QList<QStringList> m_rows;
    QStringList m_row;
    QString m_cell;
};

} // namespace

QList<QStringList> parseCsv(QStringView text, ReadOptions options)
{
    Reader reader(options);
    bool quoting = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // For "a""b",c the doubled quote adds one quote and skips its partner, giving a"b and
            // c.
            if (quoting && i + 1 < n && text[i + 1] == u'"') {
                reader.cell() += u'"';
                ++i;
            } else {
                quoting = !quoting;
            }
        } else if (quoting) {
            reader.cell() += c;
        } else if (c == u',') {
            reader.endCell();
        } else if (c == u'\n' || c == u'\r') {
            // Steps over the LF of a CR LF pair so that it does not end a second row.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            reader.endRow();
        } else {
            reader.cell() += c;
        }
    }
    return reader.finish();
}

QString fileText(const QByteArray& bytes)
{
    const QByteArray bom("\xEF\xBB\xBF");
    return QString::fromUtf8(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes);
}

QString csvCell(const QJsonValue& value)
{
    QString text;
    if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        text = toText(value);
    const bool quote = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'"' || c == u',' || c == u'\r' || c == u'\n'; });
    if (!quote)
        return text;
    // Inner quotes are doubled before the outer pair is added, so the wrapping quotes stay single:
    // 5" pipe becomes "5"" pipe".
    return u'"' + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

QString csvRow(const QList<QJsonValue>& values)
{
    QStringList cells;
    cells.reserve(values.size());
    for (const QJsonValue& v : values)
        cells.append(csvCell(v));
    return cells.join(u',');
}

QByteArray csvFile(const QStringList& lines)
{
    return lines.join(QLatin1String("\r\n")).toUtf8();
}

} // namespace qv::csv
