/*
 * Builds the tax and totals section of a document editor and keeps it in step with the document
 * held by an InvoiceStore. The constructor creates the controls, more of them for taxed kinds than
 * for untaxed ones, and sends user input to the store as edits. The store's changed signal runs
 * refresh, which reads the document back, computes its figures once, sets the controls and hands
 * the figures to showFigures. While refresh runs, m_showing is true, so signals raised by setting
 * a control are not written back as if the user had made a change.
 */
#include "billing/EditorTaxSummary.h"

#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "common/FormLayout.h"
#include "format/Format.h"
#include "format/Money.h"
#include "gst/Engine.h"
#include "gst/States.h"
#include "rules/DocumentKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qv {

namespace {

QString percent(double rate)
{
    return toText(QJsonValue(rate)) + QLatin1Char('%');
}

// "18%" for one rate across the lines, else "Total".
QString caption(const gst::DocumentFigures& f, bool half)
{
    QList<double> rates;
    // Collects the distinct rates. Two groups at 18 leave one rate and so a percentage, groups at
    // 5 and 18 leave two and so "Total", and no groups at all also give "Total".
    for (const gst::TaxGroup& g : f.groups) {
        if (!rates.contains(g.taxRate))
            rates << g.taxRate;
    }
    if (rates.size() != 1)
        return QStringLiteral("Total");
    // CGST and the State's tax each carry half the rate, so a single rate of 18 is captioned 9% on
    // both of those rows.
    return percent(half ? rates.first() / 2 : rates.first());
}

// Figures stay in whole paise until this point and become rupees only for display.
QString amount(qint64 paise)
{
    return formatRupees(rupeesFromPaise(paise));
}

// The shipping bill date's blank: the date field shows nothing at its least date.
const QDate kNoDate(2000, 1, 1);

} // namespace

// The kind is looked up once: m_taxed decides which controls exist, and m_note later locks the
// ones a note takes from its invoice. For an untaxed kind the tax controls stay null, so code that
// touches them must stay behind m_taxed.
TaxSummary::TaxSummary(InvoiceStore* store, const QString& kind, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_taxed(billing::documentKind(kind).taxed)
    , m_note(billing::documentKind(kind).refersToOriginal)
{
    setObjectName(QStringLiteral("taxSummary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* inputs = new QGridLayout;
    inputs->setHorizontalSpacing(12);
    inputs->setVerticalSpacing(6);
    // Counts the columns used so far, so the discount lands in column 2 after the two tax choices,
    // or in column 0 when an untaxed kind has neither.
    int col = 0;
    if (m_taxed) {
        m_place = new QComboBox(this);
        m_place->setObjectName(QStringLiteral("placeOfSupply"));
        // Must stay the first item: refresh rewrites the text of item 0 and falls back to it when
        // a code is not found. Its empty data is stored as an empty place of supply, which means
        // no State was chosen by hand.
        m_place->addItem(QStringLiteral("Automatic"), QString());
        for (const gst::State& s : gst::states())
            m_place->addItem(gst::stateLabel(QLatin1String(s.code)), QLatin1String(s.code));
        inputs->addWidget(fieldLabel(QStringLiteral("Place of supply"), FieldMark::None, this), 0, col);
        inputs->addWidget(m_place, 1, col);
        inputs->setColumnStretch(col++, 2);
        m_supply = new QComboBox(this);
        m_supply->setObjectName(QStringLiteral("supply"));
        // The order matters, since refresh selects these items by index: 0 for no export, 1 with
        // tax, 2 under bond. The item data is what gets stored as the export type, empty for a
        // supply within India.
        m_supply->addItem(QStringLiteral("Within India"), QString());
        m_supply->addItem(QStringLiteral("Export, IGST paid"), QStringLiteral("WPAY"));
        m_supply->addItem(QStringLiteral("Export under LUT, no tax"), QStringLiteral("WOPAY"));
        m_supply->setItemData(1, QStringLiteral("Zero rated with payment of IGST, which the exporter claims back"), Qt::ToolTipRole);
        m_supply->setItemData(2, QStringLiteral("Zero rated under a bond or letter of undertaking: no tax is charged"), Qt::ToolTipRole);
        m_supplyLabel = fieldLabel(QStringLiteral("Supply"), FieldMark::None, this);
        inputs->addWidget(m_supplyLabel, 0, col);
        inputs->addWidget(m_supply, 1, col);
        inputs->setColumnStretch(col++, 2);
    }
    m_discount = editor::numberBox(2, 1, this);
    m_discount->setObjectName(QStringLiteral("documentDiscount"));
    m_discount->setPrefix(QStringLiteral("₹ "));
    inputs->addWidget(fieldLabel(QStringLiteral("Discount on the bill"), FieldMark::None, this), 0, col);
    inputs->addWidget(m_discount, 1, col);
    inputs->setColumnStretch(col++, 1);
    column->addLayout(inputs);

    if (m_taxed) {
        // The shipping bill, once customs has given one (the return can take it later).
        m_shipping = new QWidget(this);
        auto* shipping = new QGridLayout(m_shipping);
        shipping->setContentsMargins(0, 0, 0, 0);
        shipping->setHorizontalSpacing(12);
        shipping->setVerticalSpacing(6);
        m_billNumber = new QLineEdit(m_shipping);
        m_billNumber->setObjectName(QStringLiteral("shippingBillNumber"));
        m_billNumber->setMaxLength(20);
        // The pattern accepts an empty field, so the number can be cleared again. The line edit
        // owns the validator and deletes it with itself.
        m_billNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9/-]{0,20}")), m_billNumber));
        m_billDate = editor::dateBox("shippingBillDate", m_shipping);
        m_billDate->setMinimumDate(kNoDate);
        // Qt shows this text in place of the date while the field is at its minimum. It has to be
        // a space, because an empty text switches the feature off and the least date would appear.
        m_billDate->setSpecialValueText(QStringLiteral(" "));
        m_port = new QLineEdit(m_shipping);
        m_port->setObjectName(QStringLiteral("portCode"));
        m_port->setPlaceholderText(QStringLiteral("INNSA1"));
        m_port->setMaxLength(6);
        m_port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,6}")), m_port));
        shipping->addWidget(fieldLabel(QStringLiteral("Shipping bill no."), FieldMark::None, m_shipping), 0, 0);
        shipping->addWidget(m_billNumber, 1, 0);
        shipping->addWidget(fieldLabel(QStringLiteral("Shipping bill date"), FieldMark::None, m_shipping), 0, 1);
        shipping->addWidget(m_billDate, 1, 1);
        shipping->addWidget(fieldLabel(QStringLiteral("Port code"), FieldMark::None, m_shipping), 0, 2);
        shipping->addWidget(m_port, 1, 2);
        for (int c = 0; c < 3; ++c)
            shipping->setColumnStretch(c, 1);
        column->addWidget(m_shipping);

        // Qt emits activated only when the user picks an item, not when refresh sets the index, so
        // this handler needs no m_showing check.
        connect(m_supply, &QComboBox::activated, this, [this](int i) {
            m_store->edit([type = m_supply->itemData(i).toString()](invoices::Document& d) {
                d.invoice.exportType = type;
                if (type.isEmpty()) {
                    // Going back to a supply within India drops the shipping bill details too, so
                    // they don't linger in a document whose fields for them are hidden.
                    for (const char* key : {"exportType", "shippingBillNumber", "shippingBillDate", "portCode"})
                        d.invoice.forget(QLatin1String(key));
                }
            });
        });
        // textEdited comes from typing only, so the setText calls in refresh don't reach this
        // handler.
        connect(m_billNumber, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_store->edit([text](invoices::Document& d) { d.invoice.shippingBillNumber = text.trimmed(); }); });
        connect(m_port, &QLineEdit::textEdited, this, [this](const QString& text) {
            // setText moves the cursor to the end, which would disturb typing in the middle of the
            // code, so the position is saved and put back. Upper-casing keeps the length, so the
            // position still fits: "in|nsa1" becomes "IN|NSA1". setText does not emit textEdited,
            // so the handler does not call itself.
            const int at = m_port->cursorPosition();
            m_port->setText(text.toUpper());
            m_port->setCursorPosition(at);
            m_store->edit([code = text.toUpper()](invoices::Document& d) { d.invoice.portCode = code; });
        });
        // dateChanged also fires when refresh sets the date, hence the check. The blank date is
        // stored as an empty string, and refresh turns an empty or unreadable string back into
        // kNoDate, so a blank survives the round trip.
        connect(m_billDate, &QDateEdit::dateChanged, this, [this](const QDate& day) {
            if (!m_showing)
                m_store->edit([day](invoices::Document& d) { d.invoice.shippingBillDate = day == kNoDate ? QString() : day.toString(Qt::ISODate); });
        });

        auto* proposal = new QHBoxLayout;
        m_proposal = editor::roleLabel(QString(), "muted", this);
        m_proposal->setObjectName(QStringLiteral("placeProposal"));
        m_proposal->setWordWrap(true);
        m_useProposal = editor::button(QString(), "link", this);
        m_useProposal->setObjectName(QStringLiteral("useProposedState"));
        proposal->addWidget(m_proposal, 1);
        proposal->addWidget(m_useProposal);
        column->addLayout(proposal);
        m_reverse = new QCheckBox(QStringLiteral("Tax payable on reverse charge (the buyer pays the GST to the government)"), this);
        m_reverse->setObjectName(QStringLiteral("reverseCharge"));
        column->addWidget(m_reverse);
        // Kinds without a title for untaxed documents get no such box. m_billOfSupply then stays
        // null, and refresh tests for that separately from m_taxed.
        if (!billing::documentKind(kind).pdf.untaxedTitle.isEmpty()) {
            m_billOfSupply = new QCheckBox(QStringLiteral("Print as a bill of supply (every line exempt or nil-rated)"), this);
            m_billOfSupply->setObjectName(QStringLiteral("billOfSupply"));
            column->addWidget(m_billOfSupply);
            connect(m_billOfSupply, &QCheckBox::toggled, this, [this](bool on) {
                if (!m_showing)
                    m_store->edit([on](invoices::Document& d) { d.invoice.billOfSupply = on; });
            });
        }
        m_supplyNote = editor::roleLabel(QString(), "muted", this);
        m_supplyNote->setObjectName(QStringLiteral("billOfSupplyNote"));
        m_supplyNote->setWordWrap(true);
        column->addWidget(m_supplyNote);

        connect(m_place, &QComboBox::activated, this,
                [this](int i) { m_store->edit([state = m_place->itemData(i).toString()](invoices::Document& d) { d.invoice.placeOfSupply = state; }); });
        // Accepting the proposal stores it just as a choice in the list would. The next refresh
        // then finds a chosen State and withdraws the proposal.
        connect(m_useProposal, &QPushButton::clicked, this, [this] {
            if (!m_proposedState.isEmpty())
                m_store->edit([this](invoices::Document& d) { d.invoice.placeOfSupply = m_proposedState; });
        });
        // toggled fires for setChecked as well as for clicks, so without the check each refresh
        // that changes the box would edit the document again.
        connect(m_reverse, &QCheckBox::toggled, this, [this](bool on) {
            if (!m_showing)
                m_store->edit([on](invoices::Document& d) { d.invoice.reverseCharge = on; });
        });
    }
    // valueChanged likewise fires for setValue, so only changes made outside refresh reach the
    // document.
    connect(m_discount, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!m_showing)
            m_store->edit([v](invoices::Document& d) { d.payment.discount = v; });
    });

    m_figures = new QGridLayout;
    m_figures->setHorizontalSpacing(16);
    m_figures->setVerticalSpacing(4);
    // The label column takes the spare width, which keeps the amounts together at the right edge.
    m_figures->setColumnStretch(0, 1);
    column->addLayout(m_figures);

    connect(m_store, &InvoiceStore::changed, this, &TaxSummary::refresh);
    refresh();
}

// Copies the store's document into the controls and works out which of them apply. It edits
// nothing in the store; what the user enters goes there through the handlers connected in the
// constructor.
void TaxSummary::refresh()
{
    // Stays set until the last line. An early return in between would leave it true, and the
    // discount, dates and check boxes would then silently stop reaching the document.
    m_showing = true;
    const QJsonObject doc = m_store->snapshot();
    const invoices::Head invoice = m_store->invoice();
    const double discount = m_store->payment().discount;
    const gst::DocumentFigures f = gst::compute(doc); // once per change, for the choices and the figures
    // A field that has the focus is left alone, since setting its value could rewrite the text
    // under the user's cursor.
    if (!m_discount->hasFocus() && m_discount->value() != discount)
        m_discount->setValue(discount);
    if (m_taxed) {
        const QString chosen = gst::normalizeStateCode(invoice.placeOfSupply);
        // Only the client is passed in, so the result is the place the customer's details give,
        // unaffected by a State the user has chosen. It is used to caption the Automatic item and
        // to decide whether a proposal is needed.
        const QString automatic = gst::placeOfSupply(QJsonObject{{QStringLiteral("client"), m_store->client().toJson()}});
        const QString seller = gst::sellerState(doc);
        QString autoText = QStringLiteral("Automatic");
        if (!automatic.isEmpty())
            autoText += QStringLiteral(": ") + gst::stateLabel(automatic) + QStringLiteral(" (the customer's)");
        else if (!seller.isEmpty())
            autoText += QStringLiteral(": ") + gst::stateLabel(seller) + QStringLiteral(" (your State)");
        m_place->setItemText(0, autoText);
        // findData returns -1 for a code that is not in the list; max turns that into item 0,
        // Automatic.
        m_place->setCurrentIndex(std::max(0, m_place->findData(chosen)));
        // A State the address names is only a proposal: the user confirms it.
        m_proposedState.clear();
        // A State is proposed only if nothing was chosen and the customer's details give none. One
        // equal to the seller's is not proposed, because the Automatic item already names the
        // seller's State in that case.
        if (chosen.isEmpty() && automatic.isEmpty()) {
            const QString named = gst::stateFromAddress(m_store->client().address);
            if (!named.isEmpty() && named != seller)
                m_proposedState = named;
        }
        // An export's place of supply is outside India; a note keeps the place of supply, reverse
        // charge and export of the invoice it adjusts.
        const gst::Export exported = gst::exportSupply(doc);
        if (exported != gst::Export::None) {
            // Replaces only what the list shows. The place of supply stored in the document stays
            // as it was, so it shows again once the supply is no longer an export.
            m_place->setCurrentIndex(std::max(0, m_place->findData(QLatin1String(gst::kOtherCountries))));
            m_proposedState.clear();
        }
        if (m_note)
            m_proposedState.clear();
        m_place->setEnabled(!m_note && exported == gst::Export::None);
        m_reverse->setEnabled(!m_note);
        // These indexes follow the order in which the constructor added the items.
        m_supply->setCurrentIndex(exported == gst::Export::WithTax ? 1 : exported == gst::Export::UnderBond ? 2 : 0);
        m_supply->setEnabled(!m_note);
        m_shipping->setVisible(exported != gst::Export::None);
        m_shipping->setEnabled(!m_note);
        if (!m_billNumber->hasFocus() && m_billNumber->text() != invoice.shippingBillNumber)
            m_billNumber->setText(invoice.shippingBillNumber);
        if (!m_port->hasFocus() && m_port->text() != invoice.portCode)
            m_port->setText(invoice.portCode);
        const QDate billDay = QDate::fromString(invoice.shippingBillDate, Qt::ISODate);
        // Set even while the field has the focus, unlike the text fields. With m_showing true, the
        // dateChanged signal this may raise is ignored.
        m_billDate->setDate(billDay.isValid() ? billDay : kNoDate);
        m_proposal->setVisible(!m_proposedState.isEmpty());
        m_useProposal->setVisible(!m_proposedState.isEmpty());
        if (!m_proposedState.isEmpty()) {
            m_proposal->setText(QStringLiteral("The customer's address is in %1.").arg(gst::stateName(m_proposedState)));
            m_useProposal->setText(QStringLiteral("Use %1").arg(gst::stateLabel(m_proposedState)));
        }
        m_reverse->setChecked(invoice.reverseCharge);
        // A seller who may not collect tax bills without it: no reverse charge, no choice to make.
        const gst::Registration registration = gst::registration(doc);
        const bool regular = registration == gst::Registration::Regular;
        m_reverse->setVisible(regular && exported == gst::Export::None);
        m_supply->setVisible(regular);
        m_supplyLabel->setVisible(regular);
        if (m_billOfSupply) {
            // Offered once every line is exempt (and kept in view while chosen, so it can be undone).
            bool exempt = !f.lines.isEmpty();
            // A document without lines starts as not exempt, so the choice is not offered on an
            // empty bill. After that one taxed line is enough to rule it out: rates 0, 0 and 5
            // give false.
            for (const gst::LineFigures& l : f.lines)
                exempt = exempt && l.taxRate == 0;
            const bool picked = invoice.billOfSupply;
            m_billOfSupply->setVisible(regular && (exempt || picked));
            m_billOfSupply->setChecked(picked);
        }
        QString note;
        // The seller's registration is tested before the lines, because it settles the matter
        // whatever the lines say. The exempt wording is reached only for other sellers.
        if (registration == gst::Registration::Composition)
            note = QStringLiteral("Bill of supply: a composition dealer charges no tax.");
        else if (registration == gst::Registration::Unregistered)
            note = QStringLiteral("Bill of supply: an unregistered business charges no tax.");
        else if (f.billOfSupply)
            note = QStringLiteral("Bill of supply: every line is exempt.");
        m_supplyNote->setText(note);
        m_supplyNote->setVisible(!note.isEmpty());
    }
    showFigures(f);
    m_showing = false;
}

// First lists the rows this document needs, then fits them onto the labels kept in m_rows,
// creating labels only when there are too few.
void TaxSummary::showFigures(const gst::DocumentFigures& f)
{
    QList<QPair<QString, qint64>> rows;
    // Gross and discount appear only when a discount lowers the taxable value. The discount is
    // negated to read as a deduction: 10000 paise gives a row of -100 rupees.
    if (f.discountOnTaxable() > 0) {
        rows << qMakePair(QStringLiteral("Gross Amount"), f.listTaxable);
        rows << qMakePair(QStringLiteral("Discount"), -f.discountOnTaxable());
    }
    rows << qMakePair(m_taxed && !f.billOfSupply ? QStringLiteral("Taxable Amount") : QStringLiteral("Subtotal"), f.taxable);
    // With one rate of 18, an IGST document gets a single "IGST 18%" row, while the other taxed
    // heads get "CGST 9%" and a State tax row at 9%. Without a head there is no tax row.
    if (f.head == gst::Head::Igst) {
        rows << qMakePair(QStringLiteral("IGST ") + caption(f, false), f.igst);
    } else if (f.head != gst::Head::None) {
        rows << qMakePair(QStringLiteral("CGST ") + caption(f, true), f.cgst);
        rows << qMakePair(gst::stateTaxName(f.head) + QLatin1Char(' ') + caption(f, true), f.sgst);
    }
    // Negative, because the buyer pays this tax to the government and it is taken off what the
    // seller is owed.
    if (f.reverseCharge)
        rows << qMakePair(QStringLiteral("Tax payable by recipient"), -f.tax);
    rows << qMakePair(QStringLiteral("Round Off"), f.roundOff);
    // Must be added last: the loop below sets the final row in bold and does not look at its name.
    rows << qMakePair(QStringLiteral("Total"), f.payable);

    // Labels are reused from one refresh to the next and never removed here. If an earlier
    // document needed seven rows and this one needs five, the last two pairs are hidden.
    while (m_rows.size() < rows.size()) {
        auto* label = editor::roleLabel(QString(), "fieldLabel", this);
        auto* value = editor::roleLabel(QString(), "fieldLabel", this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(110);
        const int r = int(m_rows.size());
        m_figures->addWidget(label, r, 0);
        m_figures->addWidget(value, r, 1);
        m_rows.append(qMakePair(label, value));
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool shown = i < rows.size();
        m_rows[i].first->setVisible(shown);
        m_rows[i].second->setVisible(shown);
        if (!shown)
            continue;
        // Judged by the rows in use, not by m_rows, which may hold hidden labels beyond them.
        const bool total = i == rows.size() - 1;
        m_rows[i].first->setText(total ? QStringLiteral("<b>%1</b>").arg(rows[i].first) : rows[i].first);
        m_rows[i].second->setText(total ? QStringLiteral("<b>%1</b>").arg(amount(rows[i].second)) : amount(rows[i].second));
    }
}

// Looks a row up by its visible text with the bold tags of the total removed, and returns the
// first match.
QString TaxSummary::figure(const QString& label) const
{
    for (const auto& [l, v] : m_rows) {
        // isHidden reflects the label's own setting, so rows are found even while the window
        // around them is not on screen. isVisible would be false then.
        if (!l->isHidden() && QString(l->text()).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")) == label)
            return QString(v->text()).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    }
    return {};
}

QStringList TaxSummary::figureLabels() const
{
    QStringList out;
    // Follows the order on screen and skips spare labels, which still hold the text of an earlier,
    // longer set of rows.
    for (const auto& [l, v] : m_rows) {
        if (!l->isHidden())
            out << QString(l->text()).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
    }
    return out;
}

} // namespace qv
