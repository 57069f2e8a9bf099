/*
 * Edits one expense: fill or reset loads the fields, and body() reads them back as the JSON to
 * send. Values the widgets cannot represent faithfully are kept beside them: a category or payment
 * mode missing from the lists, and the stored text of the two amounts. body() returns these unless
 * the user has changed the field, so opening and saving a record does not alter them.
 */
#include "expenses/ExpenseForm.h"

#include "common/FormLayout.h"
#include "common/TextArea.h"
#include "expenses/ExpenseText.h"
#include "format/Format.h"
#include "format/Money.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace qv {

namespace {

// Dynamic property on the two money fields: set by typing, reset by fill and read by amountValue.
constexpr const char* kTouched = "touched";

QLineEdit* moneyField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("0.00"));
    // Standard notation refuses input such as "1e5", and the C locale makes the point the decimal
    // sign whatever the system's locale.
    auto* validator = new QDoubleValidator(0, 1e12, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    // textEdited fires for the user's edits but not for setText, so loading a record does not mark
    // the field.
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setProperty(kTouched, true); });
    return field;
}

QString moneyText(const QJsonValue& v)
{
    // Fifteen significant digits hide binary rounding noise and drop trailing zeros: 1234.50 gives
    // "1234.5". A value that is neither number nor string gives empty text.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

ExpenseForm::ExpenseForm(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);

    m_date = new QDateEdit(this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_category = new QComboBox(this);
    m_category->addItem(QStringLiteral("Select category"), QString());
    for (const QString& c : expenses::categories())
        m_category->addItem(c, c);
    m_vendor = new QLineEdit(this);
    m_vendor->setPlaceholderText(QStringLiteral("Vendor or payee name"));
    m_mode = new QComboBox(this);
    for (const auto& [label, value] : expenses::paymentModes())
        m_mode->addItem(label, value);
    m_amount = moneyField(this);
    m_tax = moneyField(this);
    m_reference = new QLineEdit(this);
    m_reference->setPlaceholderText(QStringLiteral("Bill, UPI, cheque or voucher no."));
    m_receipt = new QLineEdit(this);
    m_receipt->setPlaceholderText(QStringLiteral("Optional receipt link"));
    m_notes = new TextArea(4, this);
    m_notes->setPlaceholderText(QStringLiteral("Add expense notes..."));

    const QList<QPair<const char*, QWidget*>> cells{{"Expense Date", m_date},   {"Category", m_category},
                                                    {"Vendor / Payee", m_vendor}, {"Payment Mode", m_mode},
                                                    {"Amount", m_amount},         {"Tax Amount", m_tax},
                                                    {"Reference No.", m_reference}, {"Receipt URL", m_receipt}};
    // Index 5, the tax amount, lands in row 2, column 1. Eight cells fill rows 0 to 3, and the
    // notes sit in row 4, so a ninth cell would need the notes moved down.
    for (int i = 0; i < cells.size(); ++i)
        grid->addWidget(stackedField(fieldLabel(QLatin1String(cells[i].first)), cells[i].second, {}, this), i / 2, i % 2);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Notes")), m_notes, {}, this), 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // A changed choice forgets a value from outside the lists.
    connect(m_category, &QComboBox::activated, this, [this] { m_otherCategory.clear(); });
    // activated fires only for the user's own choice, so the setCurrentIndex calls in fill and
    // setMode do not trigger these.
    connect(m_mode, &QComboBox::activated, this, [this] { m_otherMode.clear(); });
}

void ExpenseForm::reset(const QString& today)
{
    expenses::Expense blank;
    blank.expenseDate = today;
    blank.paymentMode = QStringLiteral("cash");
    fill(blank);
}

void ExpenseForm::fill(const expenses::Expense& e)
{
    // The first ten characters are the date part: "2026-04-20T09:30:00" is read as "2026-04-20".
    m_date->setDate(QDate::fromString(e.expenseDate.left(10), Qt::ISODate));
    // Entry 0 is "Select category". An unknown category gives -1, which leaves the box without a
    // selection, and its text is kept in m_otherCategory for body().
    const int index = e.category.isEmpty() ? 0 : m_category->findData(e.category);
    m_category->setCurrentIndex(index);
    m_otherCategory = index < 0 ? e.category : QString();
    m_vendor->setText(e.vendorName);
    setMode(e.paymentMode.isEmpty() ? QStringLiteral("cash") : e.paymentMode);
    m_storedAmount = moneyText(api::writeValue(e.amount));
    m_storedTax = moneyText(api::writeValue(e.taxAmount));
    m_amount->setText(m_storedAmount);
    m_tax->setText(m_storedTax);
    // The form can be filled again, so edits to the previous expense must not count for this one.
    for (QLineEdit* money : {m_amount, m_tax})
        money->setProperty(kTouched, false);
    m_reference->setText(e.referenceNo);
    m_receipt->setText(e.receiptUrl);
    m_notes->setPlainText(e.notes);
}

// The list has no empty entry, so fill passes "cash" for an empty mode. An unknown mode is kept as
// in fill's category handling.
void ExpenseForm::setMode(const QString& value)
{
    const int index = m_mode->findData(value);
    m_mode->setCurrentIndex(index);
    m_otherMode = index < 0 ? value : QString();
}

// An untouched field returns the stored text, so its digits go back unchanged; an edited one
// returns a number, or an empty string when the text cannot be read as an amount. Retyping the
// same figure still counts as an edit.
QJsonValue ExpenseForm::amountValue(const QLineEdit* field, const QString& stored) const
{
    if (!field->property(kTouched).toBool())
        return stored;
    const std::optional<double> number = readAmount(field->text());
    return number ? QJsonValue(*number) : QJsonValue(QString());
}

// An index below 0 means the stored choice was not in the list, so the remembered text is sent in
// its place.
QJsonObject ExpenseForm::body() const
{
    const QDate date = m_date->date();
    return {{QStringLiteral("expenseDate"), date.isValid() ? date.toString(Qt::ISODate) : QString()},
            {QStringLiteral("category"), m_category->currentIndex() < 0 ? m_otherCategory : m_category->currentData().toString()},
            {QStringLiteral("vendorName"), m_vendor->text()},
            {QStringLiteral("paymentMode"), m_mode->currentIndex() < 0 ? m_otherMode : m_mode->currentData().toString()},
            {QStringLiteral("amount"), amountValue(m_amount, m_storedAmount)},
            {QStringLiteral("taxAmount"), amountValue(m_tax, m_storedTax)},
            {QStringLiteral("referenceNo"), m_reference->text()},
            {QStringLiteral("notes"), m_notes->toPlainText()},
            {QStringLiteral("receiptUrl"), m_receipt->text()}};
}

} // namespace qv
