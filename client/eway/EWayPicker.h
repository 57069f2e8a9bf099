#pragma once
#include "common/ModalDialog.h"

#include <QJsonArray>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qv {

class Pager;
class RecordTable;

// "Create E-WayBill": the sales bills an e-way bill can still be made for, one to choose.
class EWayPicker : public ModalDialog {
    Q_OBJECT
public:
    enum Column { TickColumn, NumberColumn, StatusColumn, AmountColumn, PartyColumn, DateColumn };

    explicit EWayPicker(QWidget* host);

    // The screen's rows (all of them); the picker shows the eligible ones.
    void setRows(const QJsonArray& rows, bool loading);
    // Clears the search; selects `number` when given, else keeps a selection that is still eligible,
    // else the first eligible bill. Opens.
    void openWith(const QString& number = QString());
    QString selected() const { return m_selected; }
    void select(const QString& number);
    // The invoice numbers listed now, in order.
    QStringList listed() const;

    QLineEdit* searchField() const { return m_search; }
    QComboBox* typeField() const { return m_type; }
    RecordTable* table() const { return m_table; }
    QPushButton* generateButton() const { return m_generate; }

Q_SIGNALS:
    void generateRequested(const QString& number);

private:
    QWidget* buildFilters();
    QWidget* buildFooter();
    void refresh();

    QJsonArray m_rows;
    bool m_loading = false;
    QString m_selected;
    QLineEdit* m_search = nullptr;
    QComboBox* m_type = nullptr;
    RecordTable* m_table = nullptr;
    Pager* m_pager = nullptr;
    QPushButton* m_generate = nullptr;
};

} // namespace qv
