#pragma once
#include "common/Card.h"
#include "common/RecordTable.h"

#include <QJsonArray>

class QLabel;

namespace qv {

class Pill;

// A card of the reports screen: a small kicker over a heading with the number of rows beside it,
// then the rows, or one line while loading or when there are none.
class ReportPanel : public Card {
    Q_OBJECT
public:
    ReportPanel(const QString& kicker, const QString& heading, QWidget* parent = nullptr);

    // Columns, the loading and the empty lines; a header row only when `header` is set.
    void setColumns(const QList<TableColumn>& columns, bool header, const QString& loadingText, const QString& emptyText);
    void setHeading(const QString& heading);
    void showLoading();
    // The count beside the heading is `total` when given (rows may be the first of more).
    void showRows(const QJsonArray& rows, qint64 total = -1);
    // The report could not be read: no rows, no "none found" line, the count unknown.
    void showFailed();
    // Rows of an earlier answer, shown greyed while a newer request failed.
    void setStale(bool stale);

    QLabel* headingLabel() const { return m_heading; }
    Pill* countPill() const { return m_count; }
    RecordTable* table() const { return m_table; }

private:
    QLabel* m_heading = nullptr;
    Pill* m_count = nullptr;
    RecordTable* m_table = nullptr;
    QString m_loadingText;
};

namespace reports {

// Greys a widget out (figures of an earlier answer), or shows it plainly again.
void setFaded(QWidget* widget, bool faded);

// The rows of the panels: an invoice as its number over the customer and its total over the date;
// an expense as its category over the vendor and its amount over the date; a ledger entry by column.
QList<TableColumn> invoiceColumns();
QList<TableColumn> expenseColumns();
QList<TableColumn> ledgerColumns();

} // namespace reports

} // namespace qv
