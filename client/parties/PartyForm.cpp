#include "parties/PartyForm.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/StateChoice.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "gst/States.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Pairs of JSON key and placeholder. buildMoreDetails() makes the edits from this table and body()
// reads them back by it, so a new pair needs no change elsewhere; reset() and fill() find it
// through m_fields.
const char* const kMoreFields[][2] = {{"notes", "Notes"},       {"tags", "Tags"},           {"discount", "Discount"},
                                      {"ccEmails", "CC Emails"}, {"pricelist", "Pricelist"}, {"creditLimit", "Credit Limit"}};

QLabel* muted(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "muted");
    label->setWordWrap(true);
    return label;
}

// A "More Details?" card with its one-line description.
Card* moreDetailsCard(QWidget* parent)
{
    auto* card = new Card(parent, QStringLiteral("More Details?"));
    card->body()->addWidget(muted(QStringLiteral("Add Notes, Tags, Discount, CC Emails , Pricelist , Credit Limit"), card));
    return card;
}

} // namespace

PartyForm::PartyForm(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Basic Details"), this);
    title->setProperty("role", "subheading");
    heading->addWidget(title, 1);
    auto* custom = new QPushButton(QStringLiteral("Add Custom fields"), this);
    custom->setObjectName(QStringLiteral("addCustomFields"));
    custom->setProperty("variant", "link");
    custom->setFocusPolicy(Qt::NoFocus);
    heading->addWidget(custom);
    column->addLayout(heading);
    column->addWidget(buildContact());
    column->addWidget(buildCompany());
    column->addWidget(buildAddresses());
    column->addWidget(buildOptional());
    // Gives the placeholders and the balance hint a text until setLabels() is called with the
    // labels of another type.
    setLabels(parties::labelsFor(QStringLiteral("customers")));
    reset();
}

// The name becomes both the object name and the key in m_fields. Using one twice would replace the
// first entry, and reset(), fill() and body() would no longer reach the first edit.
QLineEdit* PartyForm::addLine(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    m_fields.insert(name, edit);
    return edit;
}

QWidget* PartyForm::buildContact()
{
    auto* card = new Card(this);
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("Name"), FieldMark::Required),
                                         addLine(QStringLiteral("fullName"), QString(), card), QString(), card));
    auto* phoneRow = new QWidget(card);
    auto* h = new QHBoxLayout(phoneRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    m_country = new QComboBox(phoneRow);
    m_country->setObjectName(QStringLiteral("phoneCountryCode"));
    // The one code offered from the start; setCountryCode() adds others when a stored party has
    // them.
    m_country->addItem(QStringLiteral("+91"));
    h->addWidget(m_country);
    h->addWidget(addLine(QStringLiteral("phone"), QStringLiteral("Phone number"), phoneRow), 1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Phone")), phoneRow, QString(), card), 0, 0);
    QLineEdit* email = addLine(QStringLiteral("email"), QString(), card);
    // A hint for input methods such as on-screen keyboards, not a check of the address: body()
    // sends the text as it stands.
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Email")), email, QString(), card), 0, 1);
    card->body()->addLayout(grid);
    return card;
}

QWidget* PartyForm::buildCompany()
{
    auto* card = new Card(this, QStringLiteral("Company Details (Optional)"));
    auto* row = new QWidget(card);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(addLine(QStringLiteral("gstin"), parties::kSampleGstin, row), 1);
    auto* fetch = new QPushButton(QStringLiteral("Fetch Details"), row);
    fetch->setObjectName(QStringLiteral("fetchDetails"));
    fetch->setEnabled(false);
    h->addWidget(fetch);
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("GSTIN")), row, QString(), card));
    m_state = stateChoice(card);
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("State")), m_state, QString(), card));
    // A typed GSTIN names the State: its first two digits.
    connect(m_fields.value(QStringLiteral("gstin")), &QLineEdit::textEdited, this, [this](const QString& gstin) {
        const int index = m_state->findData(gst::gstinStateCode(gstin));
        if (index > 0)
            m_state->setCurrentIndex(index);
    });
    card->body()->addWidget(moreDetailsCard(card));
    return card;
}

QWidget* PartyForm::buildAddresses()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    // m_fields holds only QLineEdit pointers, so the two address areas are members of their own,
    // and reset(), fill() and body() each have to handle them separately.
    m_billing = new TextArea(3, box);
    m_billing->setObjectName(QStringLiteral("billingAddress"));
    m_billing->setPlaceholderText(QStringLiteral("Enter billing address"));
    m_shipping = new TextArea(3, box);
    m_shipping->setObjectName(QStringLiteral("shippingAddress"));
    m_shipping->setPlaceholderText(QStringLiteral("Enter shipping address"));
    auto* billing = new Card(box, QStringLiteral("Billing Address"));
    billing->body()->addWidget(m_billing);
    auto* shipping = new Card(box, QStringLiteral("Shipping Address"));
    shipping->body()->addWidget(m_shipping);
    grid->addWidget(billing, 0, 0);
    grid->addWidget(shipping, 0, 1);
    return box;
}

QWidget* PartyForm::buildOptional()
{
    auto* card = new Card(this, QStringLiteral("Optional Details"));
    auto* chips = new QWidget(card);
    auto* h = new QHBoxLayout(chips);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    m_debit = new QRadioButton(QStringLiteral("Debit"), chips);
    m_credit = new QRadioButton(QStringLiteral("Credit"), chips);
    // The group is exclusive: checking one button unchecks the other, so reset() and fill() need
    // to check just the one they want.
    auto* group = new QButtonGroup(chips);
    group->addButton(m_debit);
    group->addButton(m_credit);
    h->addWidget(m_debit);
    h->addWidget(m_credit);
    QLineEdit* amount = addLine(QStringLiteral("openingBalanceAmount"), QString(), chips);
    // Limits typing to 0 through 1e13 with at most two decimals: 1234.56 can be typed, 1.234
    // can't. It does not restrict setText(), so fill() can show an amount outside these limits.
    auto* validator = new QDoubleValidator(0, 1e13, 2, amount);
    validator->setLocale(QLocale::c());
    // Keeps out exponents such as 1e5, which scientific notation would allow.
    validator->setNotation(QDoubleValidator::StandardNotation);
    amount->setValidator(validator);
    // textEdited comes from the user's editing only, not from setText() or clear(), so filling or
    // resetting the form does not count as touching the amount.
    connect(amount, &QLineEdit::textEdited, this, [this] { m_amountTouched = true; });
    h->addWidget(amount, 1);
    m_hint = new QLabel(chips);
    m_hint->setObjectName(QStringLiteral("balanceHint"));
    m_hint->setStyleSheet(QStringLiteral("font-weight: 700;"));
    h->addWidget(m_hint);
    // One connection covers both buttons, because in the exclusive group choosing Credit also
    // toggles Debit.
    connect(m_debit, &QRadioButton::toggled, this, &PartyForm::balanceTypeChanged);
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("Opening Balance")), chips, QString(), card));

    m_tds = new QCheckBox(QStringLiteral("No"), card);
    m_tds->setObjectName(QStringLiteral("tdsEnabled"));
    // toggled also fires when fill() or reset() changes the state, so the Yes or No text follows
    // without further code there.
    connect(m_tds, &QCheckBox::toggled, this, [this](bool on) { m_tds->setText(on ? QStringLiteral("Yes") : QStringLiteral("No")); });
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("TDS")), m_tds, QString(), card));
    card->body()->addWidget(buildMoreDetails());
    return card;
}

QWidget* PartyForm::buildMoreDetails()
{
    Card* card = moreDetailsCard(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int cell = 0;
    for (const auto& [name, placeholder] : kMoreFields) {
        // Fills two columns row by row: ccEmails is cell 3, so it lands in row 1, column 1.
        grid->addWidget(addLine(QLatin1String(name), QLatin1String(placeholder), card), cell / 2, cell % 2);
        ++cell;
    }
    card->body()->addLayout(grid);
    return card;
}

void PartyForm::setLabels(const parties::Labels& labels)
{
    m_labels = labels;
    m_fields.value(QStringLiteral("fullName"))->setPlaceholderText(labels.namePlaceholder);
    m_fields.value(QStringLiteral("email"))->setPlaceholderText(labels.sampleEmail);
    // New labels toggle no button, so the hint must be refreshed here or it would keep the
    // previous type's text.
    balanceTypeChanged();
}

void PartyForm::balanceTypeChanged()
{
    // Asks for Credit rather than Debit so that neither being checked counts as debit. That
    // happens in the constructor, where setLabels() runs before reset() has checked a button.
    const bool debit = !m_credit->isChecked();
    m_hint->setText(debit ? m_labels.debitHint : m_labels.creditHint);
    m_fields.value(QStringLiteral("openingBalanceAmount"))
        ->setPlaceholderText(debit ? QStringLiteral("Enter Debit Amount") : QStringLiteral("Enter Credit Amount"));
}

void PartyForm::setCountryCode(const QString& code)
{
    // A stored code the list lacks is kept as a choice, so that saving does not change it.
    if (m_country->findText(code) < 0)
        m_country->addItem(code);
    // On a box that is not editable, setCurrentText() selects a matching item and does nothing
    // without one, so the code has to be in the list by now.
    m_country->setCurrentText(code);
}

void PartyForm::reset()
{
    // Leaves placeholders alone, so the labels set earlier survive a reset.
    for (QLineEdit* edit : std::as_const(m_fields))
        edit->clear();
    setCountryCode(QStringLiteral("+91"));
    m_billing->clear();
    m_shipping->clear();
    // Also unchecks Credit, and the resulting toggle puts the debit hint back.
    m_debit->setChecked(true);
    m_tds->setChecked(false);
    m_amountTouched = false;
}

void PartyForm::fill(const customers::Party& party)
{
    const QString amount = party.openingBalanceAmount ? toText(QJsonValue(*party.openingBalanceAmount)) : QString();
    const std::pair<const char*, const QString&> lines[] = {
        {"fullName", party.fullName}, {"phone", party.phone},       {"email", party.email},       {"gstin", party.gstin},
        {"notes", party.notes},       {"tags", party.tags},         {"discount", party.discount}, {"ccEmails", party.ccEmails},
        {"pricelist", party.pricelist}, {"creditLimit", party.creditLimit}, {"openingBalanceAmount", amount}};
    for (const auto& [name, text] : lines)
        m_fields.value(QLatin1String(name))->setText(text);
    setCountryCode(party.phoneCountryCode.isEmpty() ? QStringLiteral("+91") : party.phoneCountryCode);
    m_billing->setPlainText(party.billingAddress);
    m_shipping->setPlainText(party.shippingAddress);
    (party.openingBalanceType == QLatin1String("credit") ? m_credit : m_debit)->setChecked(true);
    m_tds->setChecked(party.tdsEnabled);
    QString state = gst::normalizeStateCode(party.stateCode);
    if (state.isEmpty())
        state = gst::gstinStateCode(party.gstin);
    m_state->setCurrentIndex(std::max(0, m_state->findData(state)));
    m_amountTouched = false;
}

QJsonObject PartyForm::body(const QString& partyType) const
{
    auto text = [this](const char* name) { return m_fields.value(QLatin1String(name))->text(); };
    QJsonObject body{{QStringLiteral("fullName"), text("fullName")},
                     {QStringLiteral("partyType"), partyType},
                     {QStringLiteral("phoneCountryCode"), m_country->currentText()},
                     {QStringLiteral("phone"), text("phone")},
                     {QStringLiteral("email"), text("email")},
                     {QStringLiteral("gstin"), text("gstin")},
                     {QStringLiteral("stateCode"), m_state->currentData().toString()},
                     {QStringLiteral("billingAddress"), m_billing->toPlainText()},
                     {QStringLiteral("shippingAddress"), m_shipping->toPlainText()},
                     {QStringLiteral("openingBalanceType"), m_credit->isChecked() ? QStringLiteral("credit") : QStringLiteral("debit")},
                     {QStringLiteral("tdsEnabled"), m_tds->isChecked()}};
    const QString amount = text("openingBalanceAmount");
    const std::optional<double> number = readAmount(amount);
    // A typed amount goes as a number; an untouched one as the text it was filled with.
    body.insert(QStringLiteral("openingBalanceAmount"),
                m_amountTouched && number ? QJsonValue(*number) : QJsonValue(amount));
    for (const auto& [name, placeholder] : kMoreFields)
        body.insert(QLatin1String(name), text(name));
    return body;
}

} // namespace qv
