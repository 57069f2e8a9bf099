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
    void showRows(const QJsonArray& rows);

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

// The rows of the panels: an invoice as its number over the customer and its total over the date;
// an expense as its category over the vendor and its amount over the date; a ledger entry by column.
QList<TableColumn> invoiceColumns();
QList<TableColumn> expenseColumns();
QList<TableColumn> ledgerColumns();

} // namespace reports

} // namespace qv
