#pragma once
#include "service/ExpensesApi.h"

#include <QJsonObject>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qv {

class TextArea;

// The nine fields of an expense entry, two to a row (notes across both).
class ExpenseForm : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseForm(QWidget* parent = nullptr);

    // A fresh entry: `today` (ISO day), mode "cash", everything else empty.
    void reset(const QString& today);
    // An entry to edit: its date cut to the day; amounts as text until the user types in them.
    void fill(const expenses::Expense& expense);
    // The body to send, in field order. Amounts: the number typed, the stored text when untouched,
    // "" when blank.
    QJsonObject body() const;

    QDateEdit* dateField() const { return m_date; }
    QComboBox* categoryField() const { return m_category; }
    QLineEdit* vendorField() const { return m_vendor; }
    QComboBox* modeField() const { return m_mode; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* taxField() const { return m_tax; }
    QLineEdit* referenceField() const { return m_reference; }
    QLineEdit* receiptField() const { return m_receipt; }
    TextArea* notesField() const { return m_notes; }

private:
    QJsonValue amountValue(const QLineEdit* field, const QString& stored) const;
    void setMode(const QString& value);

    QDateEdit* m_date = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_vendor = nullptr;
    QComboBox* m_mode = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_tax = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_receipt = nullptr;
    TextArea* m_notes = nullptr;
    // The entry's values as loaded: a category outside the list, untouched amounts, an odd mode.
    QString m_otherCategory;
    QString m_storedAmount;
    QString m_storedTax;
    QString m_otherMode;
};

} // namespace qv
