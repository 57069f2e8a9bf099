/*
 * Builds an .xlsx package by writing its XML parts as text and handing them to zip::archive.
 * xlsx() makes one worksheet part per sheet through sheetXml, which builds rows from row() and
 * cells from cell(), then adds the parts that tie them together: content types, relationships, the
 * workbook and the styles. Cells refer to styles by number and parts to each other by name and id,
 * so those numbers and names have to agree across the functions.
 */
#include "returns/Workbook.h"

#include "format/Format.h"
#include "returns/ZipWriter.h"

namespace qv::workbook {

namespace {

using gst::returns::Sheet;

const char* const kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// XML 1.0 text: escaped, and without the control characters it cannot hold.
QString xmlText(const QString& text)
{
    // Characters below 0x20 other than tab, line feed and carriage return are dropped, because a
    // single one would make the whole part unreadable as XML. Escaping covers double quotes too,
    // so the result also fits the quoted name attribute in xlsx().
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            clean += c;
    return clean.toHtmlEscaped();
}

// The values are positions in the cellXfs list that styles() writes; a new style needs its entry
// there at the same position.
enum Style { Plain = 0, Bold = 1, Heading = 2 };

// Row is 1-based and column 0-based, so column 2 in row 5 becomes "C5". Plain cells carry no s
// attribute, since style 0 is the default.
QString cell(int column, int row, const QJsonValue& value, Style style)
{
    const QString ref = columnName(column) + QString::number(row);
    const QString s = style == Plain ? QString() : QStringLiteral(" s=\"%1\"").arg(int(style));
    if (value.isDouble())
        return QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, s, toText(value));
    if (value.isBool())
        return QStringLiteral("<c r=\"%1\"%2 t=\"b\"><v>%3</v></c>").arg(ref, s, value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    // Null, arrays and objects also read as an empty string here and give no cell. The gap is
    // harmless to the cells after it, as each one names its own column in r.
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    // All three values go in with one arg() call, so text such as "%1" in a cell stays as it is.
    // The preserve attribute keeps leading and trailing spaces.
    return QStringLiteral("<c r=\"%1\"%2 t=\"inlineStr\"><is><t xml:space=\"preserve\">%3</t></is></c>").arg(ref, s, xmlText(text));
}

QString row(int number, const QList<QJsonValue>& values, Style style)
{
    QString out = QStringLiteral("<row r=\"%1\">").arg(number);
    for (int c = 0; c < values.size(); ++c)
        out += cell(c, number, values[c], style);
    return out + QStringLiteral("</row>");
}

// Wraps the strings as JSON values so that labels and headings can go through the same row() as
// the figures.
QList<QJsonValue> texts(const QStringList& list)
{
    QList<QJsonValue> out;
    for (const QString& s : list)
        out << s;
    return out;
}

QByteArray sheetXml(const Sheet& s)
{
    // The pane freezes the four rows above the entries. Its ySplit and topLeftCell have to move
    // together with the row numbers below if the layout changes. The format also fixes the order
    // of the elements: sheetViews, cols, then sheetData.
    QString out = QString::fromLatin1(kXml)
        + QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"4\" topLeftCell=\"A5\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                         "</sheetView></sheetViews><cols>");
    // Width is in characters: the heading's length plus 2, but at least 12. "GSTIN/UIN of
    // Recipient" has 22 and gets 24, while "Rate" gets 12. Entries longer than that do not widen
    // the column.
    for (int c = 0; c < s.headers.size(); ++c)
        out += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>").arg(c + 1).arg(std::max<qsizetype>(12, s.headers[c].size() + 2));
    out += QStringLiteral("</cols><sheetData>");
    out += row(1, {s.title}, Bold);
    out += row(2, texts(s.summaryLabels), Bold);
    out += row(3, s.summaryValues, Plain);
    out += row(4, texts(s.headers), Heading);
    int number = 5;
    for (const QList<QJsonValue>& r : s.rows)
        out += row(number++, r, Plain);
    out += QStringLiteral("</sheetData></worksheet>");
    return out.toUtf8();
}

// Fonts, fills and formats are referred to by their position, so reordering them changes the look
// of existing styles. Spreadsheet programs reserve the first two fills, none and gray125, which is
// why the heading's solid fill is number 2. The count attributes have to follow the lists.
QByteArray styles()
{
    return QByteArray(kXml)
        + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
          "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
          "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFDCE6F1\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
          "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
          "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
          "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
          "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/></cellXfs>"
          "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
}

} // namespace

QString columnName(int column)
{
    // Letters work as base 26 without a zero, hence the 1-based c and the c - 1 in each step.
    // Column 27 starts with c = 28: 27 % 26 = 1 gives "B", then c = 27 / 26 = 1 gives "A", so
    // "AB".
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return name;
}

QByteArray xlsx(const QList<Sheet>& sheets)
{
    QByteArray types = QByteArray(kXml)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    QByteArray book = QByteArray(kXml)
        + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = QByteArray(kXml) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<zip::Entry> entries;
    for (int i = 0; i < sheets.size(); ++i) {
        // This number links the sheet's four mentions: the part name, the content type, the
        // sheetId and the relationship id. All have to use the same one.
        const QByteArray n = QByteArray::number(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        book += "<sheet name=\"" + xmlText(sheets[i].name).toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet"
            + n + ".xml\"/>";
        entries << zip::Entry{QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetXml(sheets[i])};
    }
    // Sheets take rId1 up to their count, so the styles use the next free id: rId4 for three
    // sheets.
    const QByteArray stylesId = QByteArray::number(sheets.size() + 1);
    rels += "<Relationship Id=\"rId" + stylesId + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
    types += "</Types>";
    book += "</sheets></workbook>";
    rels += "</Relationships>";
    // Each prepend goes in front of the one before, so the archive ends up with
    // [Content_Types].xml first, then _rels/.rels, the workbook, its relationships, the styles and
    // the sheets.
    entries.prepend(zip::Entry{QStringLiteral("xl/styles.xml"), styles()});
    entries.prepend(zip::Entry{QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    entries.prepend(zip::Entry{QStringLiteral("xl/workbook.xml"), book});
    entries.prepend(zip::Entry{QStringLiteral("_rels/.rels"),
                               QByteArray(kXml) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                                                  "Target=\"xl/workbook.xml\"/></Relationships>"});
    entries.prepend(zip::Entry{QStringLiteral("[Content_Types].xml"), types});
    return zip::archive(entries);
}

} // namespace qv::workbook
