#pragma once
#include "parties/PartyText.h"

#include <QHash>
#include <QJsonObject>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {

class TextArea;

// The form of the parties drawer: name, phone and e-mail; company details; addresses; opening
// balance, TDS and the further details. The sample GSTIN and e-mail are placeholders, never values.
class PartyForm : public QWidget {
    Q_OBJECT
public:
    explicit PartyForm(QWidget* parent = nullptr);

    // The texts that follow the screen key (placeholders, balance hints).
    void setLabels(const parties::Labels& labels);
    void reset();
    void fill(const customers::Party& party);
    // The create or update body, every text as typed.
    QJsonObject body(const QString& partyType) const;

    // One-line fields by their JSON name ("fullName", "phone", "email", "gstin", "openingBalanceAmount",
    // "notes", "tags", "discount", "ccEmails", "pricelist", "creditLimit").
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    TextArea* billingAddress() const { return m_billing; }
    TextArea* shippingAddress() const { return m_shipping; }
    QComboBox* countryCode() const { return m_country; }
    QRadioButton* debitChoice() const { return m_debit; }
    QRadioButton* creditChoice() const { return m_credit; }
    QLabel* balanceHint() const { return m_hint; }
    QCheckBox* tdsSwitch() const { return m_tds; }
    QComboBox* stateBox() const { return m_state; }

private:
    QWidget* buildContact();
    QWidget* buildCompany();
    QWidget* buildAddresses();
    QWidget* buildOptional();
    QWidget* buildMoreDetails();
    QLineEdit* addLine(const QString& name, const QString& placeholder, QWidget* parent);
    void setCountryCode(const QString& code);
    void balanceTypeChanged();

    parties::Labels m_labels;
    QHash<QString, QLineEdit*> m_fields;
    QComboBox* m_country = nullptr;
    QComboBox* m_state = nullptr; // GST State: decides the place of supply of the party's bills
    TextArea* m_billing = nullptr;
    TextArea* m_shipping = nullptr;
    QRadioButton* m_debit = nullptr;
    QRadioButton* m_credit = nullptr;
    QLabel* m_hint = nullptr;
    QCheckBox* m_tds = nullptr;
    bool m_amountTouched = false;
};

} // namespace qv
