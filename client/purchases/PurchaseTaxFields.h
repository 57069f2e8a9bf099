#pragma once
#include <QJsonObject>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qv {

// What a purchase carries for input tax credit, in the purchase drawer: the supplier's GSTIN and
// State (filled in from a picked vendor), the supplier's bill number and date, and reverse charge.
class PurchaseTaxFields : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseTaxFields(QWidget* parent = nullptr);

    void reset();
    // From a stored purchase's payload, or a vendor record (gstin, stateCode).
    void fill(const QJsonObject& payload);
    void fillFromVendor(const QJsonObject& vendor);
    // The fields that hold something: supplierGstin, supplierState, billNumber, billDate
    // (YYYY-MM-DD), reverseCharge.
    QJsonObject fields() const;

    QLineEdit* gstinField() const { return m_gstin; }
    QComboBox* stateChoice() const { return m_state; }
    QLineEdit* billNumberField() const { return m_bill; }
    QDateEdit* billDateField() const { return m_date; }
    QCheckBox* reverseChargeBox() const { return m_reverse; }

Q_SIGNALS:
    void edited();

private:
    void setState(const QString& code);

    QLineEdit* m_gstin = nullptr;
    QComboBox* m_state = nullptr;
    QLineEdit* m_bill = nullptr;
    QDateEdit* m_date = nullptr;
    QCheckBox* m_reverse = nullptr;
};

} // namespace qv
