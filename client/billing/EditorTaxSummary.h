#pragma once
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

namespace gst {
struct DocumentFigures;
}
class InvoiceStore;

// The editor's tax and totals: place of supply (automatic by the buyer's GSTIN or State, a State the
// address names offered for confirmation), an export and its shipping bill, reverse charge, the
// document discount, and the figures the bill will print, by tax head, as the document changes.
class TaxSummary : public QWidget {
    Q_OBJECT
public:
    TaxSummary(InvoiceStore* store, const QString& kind, QWidget* parent);

    QComboBox* placeOfSupply() const { return m_place; }
    // Within India, an export with IGST ("WPAY") or under LUT ("WOPAY"); with the shipping bill's
    // number, date and port, shown for an export only. Null for untaxed kinds.
    QComboBox* supply() const { return m_supply; }
    QLineEdit* shippingBillNumber() const { return m_billNumber; }
    QDateEdit* shippingBillDate() const { return m_billDate; }
    QLineEdit* portCode() const { return m_port; }
    QCheckBox* reverseCharge() const { return m_reverse; }
    // A regular seller's choice to print a bill of exempt lines as a bill of supply; null for kinds
    // that have none.
    QCheckBox* billOfSupply() const { return m_billOfSupply; }
    // What the summary says of a bill of supply ("Bill of supply: …"); hidden otherwise.
    QLabel* billOfSupplyNote() const { return m_supplyNote; }
    QDoubleSpinBox* discount() const { return m_discount; }
    QPushButton* useProposedState() const { return m_useProposal; }
    // The figure shown for a row ("Taxable Amount", "IGST 18%", "Total", …); empty when not shown.
    QString figure(const QString& label) const;
    QStringList figureLabels() const;

private:
    void refresh();
    void showFigures(const gst::DocumentFigures& f);

    InvoiceStore* m_store;
    bool m_taxed;
    bool m_note; // the head is the original invoice's
    bool m_showing = false;
    QComboBox* m_place = nullptr;
    QComboBox* m_supply = nullptr;
    QLabel* m_supplyLabel = nullptr;
    QWidget* m_shipping = nullptr;
    QLineEdit* m_billNumber = nullptr;
    QDateEdit* m_billDate = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_reverse = nullptr;
    QCheckBox* m_billOfSupply = nullptr;
    QLabel* m_supplyNote = nullptr;
    QLabel* m_proposal = nullptr;
    QPushButton* m_useProposal = nullptr;
    QString m_proposedState;
    QDoubleSpinBox* m_discount = nullptr;
    QGridLayout* m_figures = nullptr;
    QList<QPair<QLabel*, QLabel*>> m_rows;
};

} // namespace qv
