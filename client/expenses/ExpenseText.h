#pragma once
#include "service/ExpensesApi.h"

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
double todayAmount(const QList<Expense>& rows, const QString& today);

// The cells of a row, as rich text: a bold first line and a muted second line.
QString dateCell(const Expense& expense);
QString categoryCell(const Expense& expense);
QString vendorCell(const Expense& expense);
QString amountCell(const Expense& expense);

// "Delete expense "Fuel" for ₹1,234.50?"
QString deleteQuestion(const Expense& expense);

} // namespace qv::expenses
