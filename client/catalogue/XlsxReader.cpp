/*
 * Reads the first worksheet of an XLSX package by following its relationships: from the package to
 * the workbook part, and from there to the sheet and the shared strings. Where a relationship is
 * not found, the customary part name is tried instead. The shared strings have to be loaded before
 * the sheet, since cells refer to them by index. The sheet's XML is then streamed into a
 * SparseSheet, with positions taken from cell references or counted on. An unreadable workbook or
 * sheet part gives an error, unreadable shared strings only empty cells.
 */
#include "catalogue/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <unzip.h>

#include <optional>

namespace qv::catalogue {
namespace {

// The sheet limits of the XLSX format, as 1-based counts. They also keep the sums in parseCellRef
// from overflowing.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// An open zip archive; parts are looked up by name ignoring case, as package part names are.
class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipArchive()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    std::optional<QByteArray> read(const QString& name)
    {
        // The 2 asks minizip for a comparison that ignores case.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray data;
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, got);
        // The checksum is compared on closing, once the whole part has been read. A part that
        // fails it is reported like a missing one.
        const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (got < 0 || !crcOk)
            return std::nullopt;
        return data;
    }

private:
    unzFile m_zip = nullptr;
};

// "_x000D_" and the like stand for characters XML cannot carry.
QString unescapeXString(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // "a_x000D_b" becomes a, a carriage return, b. Matches do not overlap, so an escaped
        // underscore works: "_x005F_x000D_" gives the literal text "_x000D_".
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out.append(QStringView(text).mid(last));
}

// The text of a rich or plain string element (<si>, <is>): its <t> runs, phonetic runs left out.
QString readStringItem(QXmlStreamReader& xml)
{
    // Copied, because the reader's name changes with each step and the loop needs the opening one
    // to find its end.
    const QString element = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == element)
            break;
        if (xml.isStartElement() && xml.name() == u"rPh")
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == u"rPh")
            --phonetic;
        else if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0)
            text += xml.readElementText();
    }
    return unescapeXString(text);
}

QStringList readSharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    // Cells use the position in this list, so an <si> without text still adds an empty string;
    // skipping it would shift the later ones.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(readStringItem(xml));
    return strings;
}

// Relationship id → target part name, resolved against the folder of the part they belong to.
QHash<QString, QString> readRelationships(const QByteArray& data, const QString& baseFolder,
                                          QHash<QString, QString>* byType = nullptr)
{
    QHash<QString, QString> targets;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto attrs = xml.attributes();
        QString target = attrs.value(QStringLiteral("Target")).toString();
        // A leading slash counts from the package root, and zip entry names have none. Otherwise
        // "worksheets/sheet1.xml" in folder "xl" becomes "xl/worksheets/sheet1.xml".
        if (target.startsWith(u'/'))
            target = target.mid(1);
        else if (!baseFolder.isEmpty())
            target = QDir::cleanPath(baseFolder + u'/' + target);
        targets.insert(attrs.value(QStringLiteral("Id")).toString(), target);
        // Keyed by the last segment of the type URI, such as "sharedStrings", so differing
        // namespace prefixes do not matter. A later relationship of the same type replaces the
        // earlier one.
        if (byType)
            byType->insert(attrs.value(QStringLiteral("Type")).toString().section(u'/', -1), target);
    }
    return targets;
}

// The relationship id of the first <sheet> of a workbook part.
QString firstSheetRelation(const QByteArray& workbook)
{
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        // name() leaves out the namespace prefix, so "r:id" is found whatever its prefix is, while
        // "sheetId" does not match.
        for (const QXmlStreamAttribute& a : xml.attributes())
            if (a.name() == u"id")
                return a.value().toString();
    }
    return {};
}

// "BC12" → column 54, row 11 (0-based); false when the reference is not a cell reference.
bool parseCellRef(QStringView ref, int& column, int& row)
{
    int c = 0, r = 0;
    qsizetype i = 0;
    const auto letter = [](QChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); };
    // Letters are base 26 digits from 1 to 26: for "BC", B gives 2, then 2 * 26 + 3 = 55, stored
    // as column 54. The loop stops once the limit is passed, and the leftover characters or the
    // range check then refuse the reference.
    for (; i < ref.size() && letter(ref[i]) && c <= kMaxColumns; ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
    const qsizetype letters = i;
    for (; i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && r <= kMaxRows; ++i)
        r = r * 10 + (ref[i].unicode() - u'0');
    if (letters == 0 || i == letters || i != ref.size() || c < 1 || c > kMaxColumns || r < 1 || r > kMaxRows)
        return false;
    column = c - 1;
    row = r - 1;
    return true;
}

QString cellText(const QString& type, const QString& value, const QStringList& shared)
{
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
    }
    if (type == u"b")
        return value.trimmed() == u"1" ? QStringLiteral("true") : QStringLiteral("false");
    if (type == u"str" || type == u"e" || type == u"d")
        return unescapeXString(value);
    // Going through a double tidies the stored digits: "0.10000000000000001" becomes "0.1" and
    // "1E3" becomes "1000". Text that is not a number is kept.
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    return ok ? shortestNumberText(number) : value;
}

// One <c> element: its position follows the previous cell unless it carries a reference.
void readCell(QXmlStreamReader& xml, int row, int& column, const QStringList& shared, SparseSheet& sheet)
{
    const auto attrs = xml.attributes();
    const QString type = attrs.value(QStringLiteral("t")).toString();
    int refColumn = 0, refRow = 0;
    // The caller starts column at -1 for each row, so cells with references A1, none and E1 land
    // in columns 0, 1 and 4. The row part of the reference is not used.
    column = parseCellRef(attrs.value(QStringLiteral("r")), refColumn, refRow) ? refColumn : column + 1;
    QString value;
    bool hasValue = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value = xml.readElementText();
            hasValue = true;
        } else if (xml.name() == u"is") {
            value = readStringItem(xml);
            hasValue = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    // column has already moved on, so an empty cell still counts for the position of the next one.
    if (!hasValue || column >= kMaxColumns)
        return;
    // An inline string must bypass cellText, which would take it for a number and turn "007" into
    // "7".
    const QString text = type == u"inlineStr" ? value : cellText(type, value, shared);
    if (!text.isEmpty())
        sheet[row][column] = text;
}

std::optional<SparseSheet> readWorksheet(const QByteArray& data, const QStringList& shared, QString& error)
{
    SparseSheet sheet;
    QXmlStreamReader xml(data);
    int row = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        bool ok = false;
        const int r = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
        // A row without a usable number follows the previous one: after r="5", stored as 4, it
        // becomes 5.
        row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
        int column = -1;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"c")
                readCell(xml, row, column, shared, sheet);
            else
                xml.skipCurrentElement();
        }
    }
    // Malformed or cut-off XML discards the rows read so far instead of passing on part of a
    // sheet.
    if (xml.hasError()) {
        error = QStringLiteral("Could not read the worksheet: %1").arg(xml.errorString());
        return std::nullopt;
    }
    return sheet;
}

} // namespace

ImportRows readXlsxRows(const QString& path)
{
    ZipArchive zip(path);
    if (!zip.isOpen())
        return {{}, QStringLiteral("Could not open the workbook: not an XLSX file.")};
    QHash<QString, QString> packageTypes;
    readRelationships(zip.read(QStringLiteral("_rels/.rels")).value_or(QByteArray()), QString(), &packageTypes);
    const QString workbookPart = packageTypes.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
    const auto workbook = zip.read(workbookPart);
    if (!workbook)
        return {{}, QStringLiteral("Could not read the workbook: %1 is missing.").arg(workbookPart)};

    const QString folder = workbookPart.section(u'/', 0, -2);
    // For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels".
    const QString relsPart = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") +
                             workbookPart.section(u'/', -1) + QStringLiteral(".rels");
    QHash<QString, QString> partTypes;
    const QHash<QString, QString> parts =
        readRelationships(zip.read(relsPart).value_or(QByteArray()), folder, &partTypes);
    const QString sheetPart = parts.value(firstSheetRelation(*workbook), folder + QStringLiteral("/worksheets/sheet1.xml"));
    const QString stringsPart = partTypes.value(QStringLiteral("sharedStrings"), folder + QStringLiteral("/sharedStrings.xml"));

    // A workbook without shared texts may lack this part, so its absence is not an error.
    const QStringList shared = readSharedStrings(zip.read(stringsPart).value_or(QByteArray()));
    const auto sheetData = zip.read(sheetPart);
    if (!sheetData)
        return {{}, QStringLiteral("Could not read the workbook: it has no worksheet.")};
    QString error;
    const auto sheet = readWorksheet(*sheetData, shared, error);
    if (!sheet)
        return {{}, error};
    return {usedRangeRows(*sheet), {}};
}

} // namespace qv::catalogue
