#pragma once
#include "service/PurchasesApi.h"

#include <QJsonObject>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class PurchaseLines;
class PurchaseTaxFields;
class SearchPicker;
class TextArea;

// The body of the new-purchase drawer: its error line, the supplier (a vendor picked from a
// search, or a name typed freely), the product search that adds lines, the lines, amount paid, the
// total, notes and the save button.
class PurchaseForm : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseForm(QWidget* parent = nullptr);

    // No supplier, amount paid 0, no notes, no lines, both searches empty.
    void reset();
    // A stored purchase, to correct it: its supplier (and vendor id), amount paid, notes and lines.
    void fill(const purchases::Purchase& purchase);
    // The purchase to send: supplierId (null unless a vendor was picked and the text not changed
    // since), the trimmed supplier name, amountPaid (0 when empty), notes, status, every line.
    purchases::Purchase purchase() const;
    std::optional<qint64> supplierId() const { return m_supplierId; }
    QString supplierName() const { return m_supplierName; }
    double total() const;

    void setError(const QString& text);
    QString errorText() const;
    // "Saving..." and disabled while saving.
    void setSaving(bool saving);
    // The save button's text: "Save & Receive Stock" for a new purchase, "Save Changes" for an edit.
    void setSaveText(const QString& text);

    QLabel* errorLabel() const { return m_error; }
    SearchPicker* supplierPicker() const { return m_suppliers; }
    SearchPicker* productPicker() const { return m_products; }
    PurchaseLines* lines() const { return m_lines; }
    PurchaseTaxFields* taxFields() const { return m_tax; }
    QPushButton* addBlankButton() const { return m_addBlank; }
    QLineEdit* amountPaidField() const { return m_paid; }
    QLabel* totalLabel() const { return m_total; }
    TextArea* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }

Q_SIGNALS:
    void saveRequested();
    // The supplier, the lines or the amount paid changed.
    void edited();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSupplier();
    QWidget* buildProducts();
    QWidget* buildAmounts();
    void pickSupplier(const QJsonObject& vendor);
    void pickProduct(const QJsonObject& item);
    void showTotal();

    purchases::Purchase m_base; // the purchase filled in, or a new one
    std::optional<qint64> m_supplierId;
    QString m_supplierName;
    QLabel* m_error = nullptr;
    SearchPicker* m_suppliers = nullptr;
    SearchPicker* m_products = nullptr;
    PurchaseLines* m_lines = nullptr;
    PurchaseTaxFields* m_tax = nullptr;
    QPushButton* m_addBlank = nullptr;
    QLineEdit* m_paid = nullptr;
    QLabel* m_total = nullptr;
    TextArea* m_notes = nullptr;
    QPushButton* m_save = nullptr;
    QString m_saveText;
};

} // namespace qv
