#pragma once
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Comma-separated values: the reader and the cell writer shared by every import and export.
namespace qv::csv {

struct ReadOptions {
    // Trim white space from both ends of every cell as it is completed (blanks that stood inside
    // quotation marks at the cell's edges included).
    bool trimCells = false;
};

// Rows of cells. A double quote flips quoting wherever it stands in a cell and is dropped; inside
// quotes a doubled quote is one quote, and commas and line ends are text. CR LF, LF and a lone CR end a
// line; a final line end adds no row; a quote left open runs to the end. Rows whose cells are all
// empty or blank are dropped wherever they stand. Cells are untrimmed unless the options say otherwise.
QList<QStringList> parseCsv(QStringView text, ReadOptions options = {});

// The text of a file read as UTF-8, a leading byte-order mark dropped.
QString fileText(const QByteArray& bytes);

// One value as a cell: null or missing as empty, true/false as "true"/"false", numbers as written by
// toText, texts as they are; a text holding a double quote, comma, CR or LF is wrapped in double quotes
// with its quotes doubled.
QString csvCell(const QJsonValue& value);

// The cells of the values joined by commas (no line end).
QString csvRow(const QList<QJsonValue>& values);

// Lines joined by CR LF, with no line end after the last and no byte-order mark.
QByteArray csvFile(const QStringList& lines);

} // namespace qv::csv
