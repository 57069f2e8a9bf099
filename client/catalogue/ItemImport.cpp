/*
 * Turns a spreadsheet or CSV file into item records ready to be created, and item records back
 * into a CSV file. On import, readImportRows gives raw rows, importItems maps the heading row to
 * fields through the alias table and builds one body for each named row, and StoredCodes tells
 * which of those items exist already. On export, one column list drives both the heading line and
 * the item lines. Nothing here sends anything: the caller gets a plan, texts or bytes.
 */
#include "catalogue/ItemImport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>

#include "catalogue/Sku.h"
#include "catalogue/WorkbookReader.h"
#include "common/ImportRun.h"
#include "csv/Csv.h"
#include "format/Format.h"

namespace qv::catalogue {
namespace {

const QString kProductName = QStringLiteral("productName");

struct AliasGroup {
    const char* field;
    std::initializer_list<const char*> headings;
};

// Headings are written in lower case because importFieldForHeading() lower-cases and trims a
// heading before an exact lookup. Inner spaces count, which is why "gst %" and "gst%" are both
// listed.
const AliasGroup kAliasGroups[] = {
    {"itemType", {"itemtype"}},
    {"productName", {"productname", "product name", "name", "item", "item name"}},
    {"sku", {"sku"}},
    {"sellingPrice", {"sellingprice", "selling price", "price", "rate", "mrp"}},
    {"sellingPriceTaxMode", {"sellingpricetaxmode"}},
    {"taxRate", {"taxrate", "tax rate", "gst", "gst %", "gst%", "tax", "tax slab"}},
    {"primaryUnit", {"primaryunit", "unit"}},
    {"hsnSac", {"hsnsac", "hsn", "hsn/sac", "hsn sac"}},
    {"purchasePrice", {"purchaseprice", "purchase price"}},
    {"purchasePriceTaxMode", {"purchasepricetaxmode"}},
    {"barcode", {"barcode", "bar code", "ean", "upc"}},
    {"category", {"category"}},
    {"description", {"description", "desc"}},
    {"openingQuantity", {"openingquantity", "opening quantity", "stock", "quantity", "qty"}},
    {"openingPurchasePrice", {"openingpurchaseprice"}},
    {"openingStockValue", {"openingstockvalue"}},
    {"cess", {"cess"}},
    {"discount", {"discount"}},
    {"discountType", {"discount type", "discounttype"}},
    {"showOnlineDiscount", {"showonlinediscount"}},
    {"inventoryTracking", {"inventorytracking"}},
    {"lowStockAlert", {"lowstockalert"}},
    {"customFields", {"customfields"}},
};

// Field name → column index; the rightmost heading naming a field wins.
QHash<QString, int> headerColumns(const QStringList& header)
{
    QHash<QString, int> columns;
    // With the headings "Price", "Colour", "MRP", sellingPrice first gets column 0 and then column
    // 2; "Colour" names no field and is passed over.
    for (int i = 0; i < header.size(); ++i) {
        const QString field = importFieldForHeading(header[i]);
        if (!field.isEmpty())
            columns.insert(field, i);
    }
    return columns;
}

// Reads one row by field name. It keeps references to the column map and the row, so both must
// outlive it.
class RowReader {
public:
    RowReader(const QHash<QString, int>& columns, const QStringList& row) : m_columns(columns), m_row(row) {}
    bool has(const QString& field) const { return m_columns.contains(field); }
    QString cell(const QString& field) const
    {
        const int i = m_columns.value(field, -1);
        // A row may be shorter than the heading row; its missing cells read as empty, just like a
        // field without a column.
        return i >= 0 && i < m_row.size() ? m_row[i] : QString();
    }
    QJsonValue textOr(const QString& field, const QString& fallback) const
    {
        const QString v = cell(field);
        // Only a truly empty cell takes the fallback; a cell of spaces is kept as it is.
        return v.isEmpty() ? fallback : v;
    }
    // Blank cells count as empty: a price of " " would otherwise reach the service as text.
    QJsonValue numberText(const QString& field) const
    {
        const QString v = cell(field);
        // A filled cell stays text, so "12.50" goes out as the string "12.50"; an empty cell or
        // absent column gives the number 0.
        return v.trimmed().isEmpty() ? QJsonValue(0) : QJsonValue(v);
    }

private:
    const QHash<QString, int>& m_columns;
    const QStringList& m_row;
};

// Builds the record for one row without its barcode, which importItems() adds because a missing
// one has to be generated.
QJsonObject itemBody(const RowReader& r)
{
    QJsonObject body;
    body.insert(QStringLiteral("itemType"), r.textOr(QStringLiteral("itemType"), QStringLiteral("Product")));
    body.insert(kProductName, r.cell(kProductName));
    for (const char* f : {"sku", "primaryUnit", "hsnSac", "category", "description", "cess"}) {
        const QString field = QString::fromLatin1(f);
        // These fields are left out altogether when the file has no such column, while an empty
        // cell under an existing column is sent as empty text. The groups below are always
        // present, with a default where the file gives nothing.
        if (r.has(field))
            body.insert(field, r.cell(field));
    }
    for (const char* f : {"sellingPrice", "purchasePrice", "taxRate", "openingQuantity", "openingPurchasePrice",
                          "openingStockValue", "discount"})
        body.insert(QString::fromLatin1(f), r.numberText(QString::fromLatin1(f)));
    for (const char* f : {"sellingPriceTaxMode", "purchasePriceTaxMode"})
        body.insert(QString::fromLatin1(f), r.textOr(QString::fromLatin1(f), QStringLiteral("with_tax")));
    body.insert(QStringLiteral("discountType"), r.textOr(QStringLiteral("discountType"), QStringLiteral("percent")));
    // An absent column reads as an empty cell and so gives false.
    for (const char* f : {"showOnlineDiscount", "inventoryTracking", "lowStockAlert"})
        body.insert(QString::fromLatin1(f), isYesText(r.cell(QString::fromLatin1(f))));
    body.insert(QStringLiteral("customFields"), parseCustomFields(r.cell(QStringLiteral("customFields"))));
    return body;
}

// True when the text is one JSON value of any kind (a bare number or string included).
bool isJsonScalar(const QString& text)
{
    QJsonParseError error;
    // The brackets turn a bare value into an array that can be parsed: 42 becomes [42], one
    // element. The size check rejects "1,2", which would otherwise pass as [1,2].
    const QJsonDocument doc = QJsonDocument::fromJson((u'[' + text + u']').toUtf8(), &error);
    return error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1;
}

} // namespace

ImportRows readImportRows(const QString& path)
{
    // The format is chosen by the file's extension in any letter case; whatever is neither .xlsx
    // nor .xls is read as CSV.
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".xlsx")))
        return readXlsxRows(path);
    if (lower.endsWith(QLatin1String(".xls")))
        return readXlsRows(path);
    QFile file(path);
    // A file that cannot be opened gives no rows and the system's error text, while the CSV path
    // below returns an empty error.
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    return {qv::csv::parseCsv(qv::csv::fileText(file.readAll())), {}};
}

const QHash<QString, QString>& itemImportAliases()
{
    // Built once, on the first call, and shared from then on.
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> map;
        for (const AliasGroup& group : kAliasGroups)
            for (const char* heading : group.headings)
                map.insert(QString::fromLatin1(heading), QString::fromLatin1(group.field));
        return map;
    }();
    return aliases;
}

QString importFieldForHeading(const QString& heading)
{
    // " GST % " becomes "gst %" and gives taxRate; an unknown heading gives an empty string, which
    // headerColumns() relies on to skip it.
    return itemImportAliases().value(heading.trimmed().toLower());
}

bool isYesText(const QString& text)
{
    const QString t = text.trimmed().toLower();
    // Anything else, an empty cell included, means no.
    return t == u"true" || t == u"1" || t == u"yes" || t == u"y";
}

// Accepts two notations: a JSON array, as itemExportLine() writes it, or entries such as "Colour:
// Red | Size: M". JSON is tried first, so the second notation is used just for text that is not
// JSON.
QJsonArray parseCustomFields(const QString& cell)
{
    if (cell.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(cell.toUtf8(), &error);
    // Valid JSON that is not an array, such as an object, holds no field list and gives none.
    if (error.error == QJsonParseError::NoError)
        return doc.isArray() ? doc.array() : QJsonArray();
    // A bare value such as 42 or "red" in quotes is JSON as well and must not turn into a label.
    if (isJsonScalar(cell))
        return {};
    QJsonArray fields;
    for (const QString& entry : cell.split(u'|')) {
        // Only the first colon separates, so "Open: 10:30" gives the label "Open" and the value
        // "10:30". An entry without a colon becomes a label with an empty value.
        const qsizetype colon = entry.indexOf(u':');
        const QString label = colon < 0 ? entry : entry.left(colon);
        const QString value = colon < 0 ? QString() : entry.mid(colon + 1);
        fields.append(QJsonObject{{QStringLiteral("label"), label.trimmed()},
                                  {QStringLiteral("value"), value.trimmed()}});
    }
    return fields;
}

QString generateImportBarcode(qint64 nowMs, int createdSoFar)
{
    // The time is the same for a whole import, so the count at the end is what tells its generated
    // codes apart.
    return QStringLiteral("QVR") + base36Upper(nowMs) + QString::number(createdSoFar);
}

ImportPlan importItems(const QList<QStringList>& rows, qint64 nowMs)
{
    ImportPlan plan;
    // value(0) gives an empty row for an empty file, which then ends in the missing column error
    // instead of reading out of range.
    const QHash<QString, int> columns = headerColumns(rows.value(0));
    if (!columns.contains(kProductName)) {
        plan.error = QStringLiteral("File must include a \"Product Name\" column.");
        return plan;
    }
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const RowReader reader(columns, rows[i]);
        // Rows without a name, blank lines among them, are left out of the plan without an error.
        if (reader.cell(kProductName).trimmed().isEmpty())
            continue;
        // The stored index counts from the heading row as 0 and includes rows passed over, so it
        // points into the rows given, not into plan.items.
        ImportItem item{itemBody(reader), false, int(i)};
        QString barcode = reader.cell(QStringLiteral("barcode")).trimmed();
        if (barcode.isEmpty()) {
            // The count covers all items planned so far, also those with a barcode of their own.
            // It grows with each item, so no two generated codes in one plan share it.
            barcode = generateImportBarcode(nowMs, int(plan.items.size()));
            item.generatedBarcode = true;
        }
        item.body.insert(QStringLiteral("barcode"), barcode);
        plan.items.append(item);
    }
    return plan;
}

QString importMessage(int created, int generatedBarcodes, int skipped)
{
    // For 5 items of which 2 got a code: "Imported 5 items (2 barcodes generated)."; the bracket
    // is dropped when none was generated. The note on skipped rows follows either text.
    const QString imported = generatedBarcodes > 0 ? QStringLiteral("Imported %1 items (%2 barcodes generated).").arg(created).arg(generatedBarcodes)
                                                   : QStringLiteral("Imported %1 items.").arg(created);
    return imported + importing::skippedNote(skipped);
}

// Blank codes are not remembered; otherwise items without a SKU or barcode would all seem to be
// the same one.
void StoredCodes::add(const QJsonObject& item)
{
    if (const QString barcode = item.value(QLatin1String("barcode")).toString().trimmed(); !barcode.isEmpty())
        m_barcodes.insert(barcode);
    if (const QString sku = item.value(QLatin1String("sku")).toString().trimmed(); !sku.isEmpty())
        m_skus.insert(sku);
}

bool StoredCodes::holds(const ImportItem& item) const
{
    // A generated barcode is new by construction: only the file's own codes tell a row again.
    const QString barcode = item.body.value(QLatin1String("barcode")).toString().trimmed();
    const QString sku = item.body.value(QLatin1String("sku")).toString().trimmed();
    // One matching code is enough: a row with a generated barcode still counts as held when its
    // SKU is stored. Codes are compared exactly, so "ab1" and "AB1" differ.
    return (!item.generatedBarcode && m_barcodes.contains(barcode)) || (!sku.isEmpty() && m_skus.contains(sku));
}

// Each name here, once lower-cased, is also a heading in the alias table, so an exported file can
// be imported again with its columns recognised. Keep that true when adding a column.
const QStringList& itemExportColumns()
{
    static const QStringList columns = {
        "itemType",        "productName",          "sku",          "sellingPrice",   "sellingPriceTaxMode",
        "taxRate",         "primaryUnit",          "hsnSac",       "purchasePrice",  "purchasePriceTaxMode",
        "barcode",         "category",             "description",  "openingQuantity", "openingPurchasePrice",
        "openingStockValue", "cess",               "showOnlineDiscount", "inventoryTracking", "lowStockAlert",
        "customFields"};
    return columns;
}

QString itemExportLine(const QJsonObject& item)
{
    QList<QJsonValue> cells;
    // The same list in the same order writes the heading line, which keeps the cells under their
    // headings.
    for (const QString& column : itemExportColumns()) {
        if (column == u"customFields") {
            const QJsonValue fields = item.value(column);
            // A missing or malformed value is written as "[]", so the cell is always a JSON array
            // that parseCustomFields() can read.
            const QJsonArray array = fields.isArray() ? fields.toArray() : QJsonArray();
            cells.append(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        } else {
            cells.append(item.value(column));
        }
    }
    return qv::csv::csvRow(cells);
}

QByteArray itemExportFile(const QList<QJsonObject>& items)
{
    QList<QJsonValue> header;
    for (const QString& column : itemExportColumns())
        header.append(column);
    // The heading line is always written, so an empty item list still gives a file with its
    // columns.
    QStringList lines{qv::csv::csvRow(header)};
    for (const QJsonObject& item : items)
        lines.append(itemExportLine(item));
    return qv::csv::csvFile(lines);
}

QString itemExportFileName(QDate utcDate)
{
    // An invalid date falls back to today's; a valid 20 April 2026 gives
    // "products-2026-04-20.csv".
    const QString date = utcDate.isValid() ? utcDate.toString(Qt::ISODate) : qv::todayIso();
    return QStringLiteral("products-") + date + QStringLiteral(".csv");
}

QString exportMessage(int count)
{
    return QStringLiteral("Exported %1 items.").arg(count);
}

} // namespace qv::catalogue
