#pragma once
#include "billing/InvoiceStore.h"

#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class TextArea;

// One line item of the document, every field written straight to the store.
class LineRow : public QFrame {
    Q_OBJECT
public:
    LineRow(InvoiceStore* store, const invoices::Line& line, int position, bool taxed, bool kacha, QWidget* parent);

    QString lineId() const { return m_id; }
    int customFieldCount() const { return int(m_fieldLabels.size()); }
    // The kacha heading "Product N".
    void setPosition(int position);
    // Shows the store's values of the line without writing them back.
    void display(const invoices::Line& line);

    QLineEdit* productName() const { return m_name; }
    TextArea* description() const { return m_description; }
    QLineEdit* hsnSac() const { return m_hsn; }
    QComboBox* taxSlab() const { return m_slab; }
    QCheckBox* taxInclusive() const { return m_inclusive; }
    QDoubleSpinBox* quantity() const { return m_quantity; }
    QDoubleSpinBox* rate() const { return m_rate; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* addFieldButton() const { return m_addField; }
    // Custom field rows: label and value fields.
    QList<QLineEdit*> fieldLabels() const { return m_fieldLabels; }
    QList<QLineEdit*> fieldValues() const { return m_fieldValues; }

private:
    void addLabelled(QVBoxLayout* column, const QString& text, QWidget* input);
    QGridLayout* buildNumbers(bool taxed);
    QVBoxLayout* buildCustomFields(const invoices::Line& line);
    void write(const std::function<void(invoices::Line&)>& change);
    void editCustomField(int index, QString invoices::CustomField::*part, const QString& text);
    void changeCustomFields(int removeAt);

    InvoiceStore* m_store;
    QString m_id;
    bool m_showing = false;
    QLabel* m_heading = nullptr;
    QLineEdit* m_name = nullptr;
    TextArea* m_description = nullptr;
    QLineEdit* m_hsn = nullptr;
    QComboBox* m_slab = nullptr;
    QCheckBox* m_inclusive = nullptr; // taxed documents: the rate includes GST
    QDoubleSpinBox* m_quantity = nullptr;
    QDoubleSpinBox* m_rate = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_addField = nullptr;
    QList<QLineEdit*> m_fieldLabels;
    QList<QLineEdit*> m_fieldValues;
};

// The document's lines and the button that adds one. Rows are rebuilt when lines come or go (or a
// kacha line's custom fields do); otherwise the rows just show the store's values.
class LinesSection : public QWidget {
    Q_OBJECT
public:
    LinesSection(InvoiceStore* store, const QString& kind, QWidget* parent = nullptr);

    // Rows are made this many at a time (the rest in the following turns of the event loop).
    static constexpr int kRowsPerStep = 4;
    // Between steps, so that answers and paints waiting meanwhile come first.
    static constexpr int kStepGapMs = 8;

    // The rows made so far, in line order; all of them once isComplete().
    QList<LineRow*> rows() const { return m_rows; }
    bool isComplete() const { return m_rows.size() == m_store->items().size(); }
    QPushButton* addButton() const { return m_add; }
    // Follows the store (every change of the document).
    void refresh();

Q_SIGNALS:
    // Rows were rebuilt (the tab chain needs renewing).
    void rebuilt();

private:
    void addLine();
    QString structureKey(const QList<invoices::Line>& items) const;
    void discard(LineRow* row);
    void refocus(const QString& lineId, const QString& name);

    InvoiceStore* m_store;
    QString m_kind;
    bool m_taxed;
    bool m_kacha;
    QString m_key = QStringLiteral("?"); // what the rows were made for; empty while rows are missing
    bool m_stepPending = false;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QList<LineRow*> m_rows;
    QPushButton* m_add = nullptr;
};

} // namespace qv

namespace qv::editor {

// Adds a line taken from a saved product and lets the document's tax rate follow it; writes the draft.
void addProductLine(InvoiceStore* store, const QJsonObject& product, const QString& kind);
// A product whose barcode a line already carries adds 1 to that line's quantity; any other is added
// as a new line. Writes the draft.
void addOrIncrement(InvoiceStore* store, const QJsonObject& product, const QString& kind);

} // namespace qv::editor
