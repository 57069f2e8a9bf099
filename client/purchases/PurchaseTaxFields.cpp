/*
 * Builds the tax part of a purchase form and moves its values to and from a purchase. reset(),
 * fill() and fillFromVendor() write to the widgets, and apply() reads them back. An unset State is
 * the combo's first entry with an empty code, and an unset bill date is kNoDate, so both leave
 * apply() as empty text.
 */
#include "purchases/PurchaseTaxFields.h"

#include "billing/EditorWidgets.h"
#include "common/FormLayout.h"
#include "gst/Gstin.h"
#include "gst/States.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>

namespace qv {

namespace {

// The date that stands for "no bill date".
const QDate kNoDate(1900, 1, 1);

} // namespace

PurchaseTaxFields::PurchaseTaxFields(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    m_gstin = new QLineEdit(this);
    m_gstin->setObjectName(QStringLiteral("supplierGstin"));
    m_gstin->setPlaceholderText(QStringLiteral("15 characters, for input tax credit"));
    // Longer than the 15 characters of a GSTIN, so that one pasted with a few extra characters is
    // not cut short before apply() cleans it.
    m_gstin->setMaxLength(20);
    m_state = new QComboBox(this);
    m_state->setObjectName(QStringLiteral("supplierState"));
    m_state->addItem(QStringLiteral("From the GSTIN"), QString());
    for (const gst::State& s : gst::states())
        m_state->addItem(gst::stateLabel(QLatin1String(s.code)), QLatin1String(s.code));
    m_bill = new QLineEdit(this);
    m_bill->setObjectName(QStringLiteral("billNumber"));
    m_bill->setPlaceholderText(QStringLiteral("Supplier's bill no."));
    m_date = editor::dateBox("billDate", this);
    // Qt shows the special value text only while the date equals the minimum, so the minimum must
    // stay kNoDate for an unset date to read as dd/mm/yyyy.
    m_date->setMinimumDate(kNoDate);
    m_date->setSpecialValueText(QStringLiteral("dd/mm/yyyy"));
    m_reverse = new QCheckBox(QStringLiteral("Tax on reverse charge (paid by you, not the supplier)"), this);
    m_reverse->setObjectName(QStringLiteral("reverseCharge"));
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Supplier GSTIN"), FieldMark::Optional), m_gstin, QString(), this), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Supplier State"), FieldMark::Optional), m_state, QString(), this), 0, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Bill No."), FieldMark::Optional), m_bill, QString(), this), 1, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Bill Date"), FieldMark::Optional), m_date, QString(), this), 1, 1);
    grid->addWidget(m_reverse, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // textEdited and activated fire only for the user's own changes, but dateChanged and toggled
    // fire for changes made in code too. That is why reset() and fill() block the date box and the
    // check box.
    connect(m_gstin, &QLineEdit::textEdited, this, &PurchaseTaxFields::edited);
    connect(m_bill, &QLineEdit::textEdited, this, &PurchaseTaxFields::edited);
    connect(m_state, &QComboBox::activated, this, &PurchaseTaxFields::edited);
    connect(m_date, &QDateEdit::dateChanged, this, &PurchaseTaxFields::edited);
    connect(m_reverse, &QCheckBox::toggled, this, &PurchaseTaxFields::edited);
    reset();
}

void PurchaseTaxFields::reset()
{
    const QSignalBlocker a(m_date), b(m_reverse);
    m_gstin->clear();
    m_state->setCurrentIndex(0);
    m_bill->clear();
    m_date->setDate(kNoDate);
    m_reverse->setChecked(false);
}

void PurchaseTaxFields::setState(const QString& code)
{
    // findData() gives -1 for a code that is not in the list, and the choice then falls back on
    // the first entry.
    const int at = m_state->findData(gst::normalizeStateCode(code));
    m_state->setCurrentIndex(at < 0 ? 0 : at);
}

void PurchaseTaxFields::fill(const purchases::Purchase& purchase)
{
    reset();
    const QSignalBlocker a(m_date), b(m_reverse);
    m_gstin->setText(purchase.supplierGstin);
    setState(purchase.supplierState);
    m_bill->setText(purchase.billNumber);
    // Text that is not an ISO date, an empty one included, becomes kNoDate and so shows as unset.
    const QDate day = QDate::fromString(purchase.billDate, Qt::ISODate);
    m_date->setDate(day.isValid() ? day : kNoDate);
    m_reverse->setChecked(purchase.reverseCharge);
}

void PurchaseTaxFields::fillFromVendor(const customers::Party& vendor)
{
    m_gstin->setText(gst::cleanGstin(vendor.gstin));
    QString state = vendor.stateCode;
    // The vendor's own State wins. The GSTIN's is used only when that one normalises to nothing: a
    // GSTIN starting with 27 then picks State 27.
    if (gst::normalizeStateCode(state).isEmpty())
        state = gst::gstinStateCode(m_gstin->text());
    setState(state);
}

void PurchaseTaxFields::apply(purchases::Purchase& purchase) const
{
    purchase.supplierGstin = gst::cleanGstin(m_gstin->text());
    purchase.supplierState = m_state->currentData().toString();
    purchase.billNumber = m_bill->text().trimmed();
    purchase.billDate = m_date->date() != kNoDate ? m_date->date().toString(Qt::ISODate) : QString();
    purchase.reverseCharge = m_reverse->isChecked();
}

} // namespace qv
