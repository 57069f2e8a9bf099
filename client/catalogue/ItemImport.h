#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Item import from CSV, XLSX and XLS files, and item export to CSV. Plain functions for the catalogue
// screen: it reads the chosen file with readImportRows, turns the rows into create bodies with
// importItems, sends them one at a time, and reports with importMessage.
namespace qv::catalogue {

// Rows of cell texts, or the reader's message when the file cannot be read.
struct ImportRows {
    QList<QStringList> rows;
    QString error; // empty on success
};

// Reads the file at `path` into rows of text cells. Names ending in ".xlsx" or ".xls" (any case) are
// read as workbooks: the first sheet over its used range, wholly empty rows skipped, numbers in their
// shortest decimal form (a 13-digit barcode stays 13 digits), booleans as "true"/"false", dates as
// serial day numbers. Anything else is UTF-8 CSV.
ImportRows readImportRows(const QString& path);

// Accepted headings (trimmed, lower-cased) and the item field each one fills.
const QHash<QString, QString>& itemImportAliases();
// The field a heading names after trimming and lower-casing; empty when it names none.
QString importFieldForHeading(const QString& heading);

// True for "true", "1", "yes" and "y" after trimming and lower-casing; false for anything else.
bool isYesText(const QString& text);

// The custom fields of a cell: empty cell → none; a JSON array as it stands; other JSON → none;
// other text split at "|" into entries and each at its first ":" into a trimmed label and value.
QJsonArray parseCustomFields(const QString& cell);

// "QVR", the time in milliseconds in upper-case base 36, then how many items this import has created.
QString generateImportBarcode(qint64 nowMs, int createdSoFar);

// One item to create: the request body, whether its barcode was generated, and its data row in the
// file (the first row under the header is 1).
struct ImportItem {
    QJsonObject body;
    bool generatedBarcode = false;
    int row = 0;
};

// The items of an import, or the error that stops it before anything is created.
struct ImportPlan {
    QList<ImportItem> items;
    QString error; // e.g. the missing "Product Name" column
};

// Turns rows (the first being the header) into create bodies. Rows without a name are skipped;
// the n-th item (from 0) without a barcode gets generateImportBarcode(nowMs, n).
ImportPlan importItems(const QList<QStringList>& rows, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());

// "Imported 5 items (2 barcodes generated)." or "Imported 5 items." when none were generated; then
// how many rows already imported were skipped, when any were.
QString importMessage(int created, int generatedBarcodes, int skipped = 0);

// The barcodes and SKUs (trimmed, non-empty) that stored items carry: an import that skips rows
// already imported skips a row whose barcode from the file, or whose SKU, is among them.
class StoredCodes {
public:
    void add(const QJsonObject& item);
    bool holds(const ImportItem& item) const;

private:
    QSet<QString> m_barcodes;
    QSet<QString> m_skus;
};

// --- Export --------------------------------------------------------------------------------------

// The 21 exported field names, in column order.
const QStringList& itemExportColumns();
// One item as a CSV line (no line end); customFields as compact JSON ("[]" when none).
QString itemExportLine(const QJsonObject& item);
// The whole file: header line, then one line per item; CR LF between lines, UTF-8, no BOM.
QByteArray itemExportFile(const QList<QJsonObject>& items);
// "products-YYYY-MM-DD.csv" for a UTC date (today's when invalid).
QString itemExportFileName(QDate utcDate = {});
// "Exported 12 items."
QString exportMessage(int count);

} // namespace qv::catalogue
