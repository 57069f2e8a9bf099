#pragma once
#include "service/CustomersApi.h"
#include "service/PurchasesApi.h"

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
    // From a stored purchase, or a vendor (its GSTIN and State).
    void fill(const purchases::Purchase& purchase);
    void fillFromVendor(const customers::Party& vendor);
    // Into the purchase to send: supplierGstin (cleaned), supplierState, billNumber (trimmed),
    // billDate (YYYY-MM-DD, empty for none), reverseCharge.
    void apply(purchases::Purchase& purchase) const;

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
