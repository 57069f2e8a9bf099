#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the expenses screen shows of an entry, apart from the widgets.
namespace qv::expenses {

// The categories offered, in order (value and label alike).
const QStringList& categories();
// The payment modes offered: (label, value), in order.
const QList<QPair<QString, QString>>& paymentModes();
// A mode's label; an empty mode reads "Cash", an unknown one itself.
QString modeLabel(const QString& value);

// The sum of the amounts of the rows dated `today` (ISO day; a row's date is read by its first ten
// characters).
double todayAmount(const QJsonArray& rows, const QString& today);

// The cells of a row, as rich text: a bold first line and a muted second line.
QString dateCell(const QJsonObject& expense);
QString categoryCell(const QJsonObject& expense);
QString vendorCell(const QJsonObject& expense);
QString amountCell(const QJsonObject& expense);

// "Delete expense "Fuel" for ₹1,234.50?"
QString deleteQuestion(const QJsonObject& expense);

} // namespace qv::expenses
