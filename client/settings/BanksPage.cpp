/*
 * Turns the general record list into the page for bank accounts: it supplies the wording, the
 * service calls and one rich-text column, and builds the form in the drawer. The constructor hands
 * the texts and operations to setup(); the overrides then clear, fill and check the form and turn
 * it into the JSON body of a save. They reach the one-line inputs through m_fields, keyed by the
 * JSON names given in buildForm(), so a name changed there must change in the other methods too.
 */
#include "settings/BanksPage.h"

#include "common/FormLayout.h"
#include "common/RecordDelegates.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "service/BankAccountsApi.h"
#include "format/Format.h"
#include "format/Money.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

BanksPage::BanksPage(const ViewContext& context, QWidget* parent)
    : RecordListPage(context.auth, QStringLiteral("banks"), parent)
{
    Texts texts;
    texts.title = QStringLiteral("Banks");
    texts.subtitle = QStringLiteral("Save bank details for invoices, QR/UPI references, and default settlement preferences.");
    texts.addButton = QStringLiteral("+ New Bank Details");
    texts.loading = QStringLiteral("Loading bank details...");
    texts.empty = QStringLiteral("No bank details saved yet.");
    texts.editTitle = QStringLiteral("Bank Details");
    texts.newTitle = QStringLiteral("New Bank Details");
    texts.saved = QStringLiteral("Bank details saved successfully.");
    Operations ops;
    ops.list = [] { return bankAccounts::listBankAccounts(); };
    ops.listField = QStringLiteral("banks");
    ops.create = [](const QJsonObject& b) { return bankAccounts::createBankAccount(b); };
    ops.update = [](qint64 id, const QJsonObject& b) { return bankAccounts::updateBankAccount(id, b); };
    ops.setDefault = [](qint64 id) { return bankAccounts::setDefaultBankAccount(id); };
    ops.remove = [](qint64 id) { return bankAccounts::deleteBankAccount(id); };
    TableColumn details{QStringLiteral("Bank Details"), QStringLiteral("bankName"), {}, Qt::AlignLeft | Qt::AlignVCenter, 0};
    // Answers the display role alone; for any other role the cell gives an invalid QVariant, so
    // the markup does not turn up in a tooltip, for instance.
    details.value = [](const QJsonObject& bank, int role) -> QVariant {
        return role == Qt::DisplayRole ? QVariant(detailsHtml(bankAccounts::BankAccount::fromJson(bank))) : QVariant();
    };
    setup(texts, ops, {details});
    // DetailsColumn is 1, although the page passes a single column to setup(): the index counts
    // one column in front of it. The cell text is HTML, which Qt's default delegate would draw
    // with its tags.
    table()->setColumnDelegate(DetailsColumn, new RichTextDelegate);
    buildForm();
}

// Builds a grid of nine fields in two columns, with the notes and the checkbox across the full
// width below. It must run before any override touches the form, because those use the widgets
// without a null check.
void BanksPage::buildForm()
{
    // Created without a parent; adding it to the drawer's layout at the end gives it one.
    auto* formHost = new QWidget;
    auto* grid = new QGridLayout(formHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    int cell = 0;
    // Fills the grid row by row, left cell first, so the order of the calls is the order on
    // screen. The fourth call, for the IFSC code, has cell 3 and lands in row 1, column 1.
    auto place = [&](const QString& label, FieldMark mark, QWidget* input, const QString& note = QString()) {
        grid->addWidget(stackedField(fieldLabel(label, mark), input, note, formHost), cell / 2, cell % 2, Qt::AlignTop);
        ++cell;
    };
    // Creates an input and registers it. The name serves both as the widget's object name and as
    // its key in m_fields, and has to be the field's JSON name for fillForm() and formBody() to
    // find it.
    auto text = [&](const QString& name, const QString& placeholder) {
        auto* e = new QLineEdit(formHost);
        e->setObjectName(name);
        e->setPlaceholderText(placeholder);
        m_fields.insert(name, e);
        return e;
    };
    // Puts an input and a button into one grid cell. The layout moves the input from formHost to
    // the wrapper, but it stays reachable through m_fields. The wrapper is the return value, since
    // place() needs it, so the button goes out through the pointer.
    auto withButton = [&](QLineEdit* edit, const QString& buttonLabel, QPushButton** out) {
        auto* w = new QWidget(formHost);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(edit, 1);
        auto* b = new QPushButton(buttonLabel, w);
        b->setEnabled(false);
        h->addWidget(b);
        *out = b;
        return w;
    };
    place(QStringLiteral("Account Holder Name"), FieldMark::None, text(QStringLiteral("accountHolderName"), QStringLiteral("Account Holder Name")));
    place(QStringLiteral("Account No"), FieldMark::Required, text(QStringLiteral("accountNumber"), QStringLiteral("Bank Account No.")));
    place(QStringLiteral("Confirm Bank Account No"), FieldMark::Required,
          text(QStringLiteral("confirmAccountNumber"), QStringLiteral("Confirm Bank Account No.")));
    place(QStringLiteral("IFSC Code"), FieldMark::Required,
          withButton(text(QStringLiteral("ifscCode"), QStringLiteral("IFSC Code")), QStringLiteral("Fetch Bank Details"), &m_fetch));
    place(QStringLiteral("Bank Name"), FieldMark::Required, text(QStringLiteral("bankName"), QStringLiteral("Bank Name")));
    place(QStringLiteral("Branch Name"), FieldMark::Required, text(QStringLiteral("branchName"), QStringLiteral("Bank Branch Name")));
    place(QStringLiteral("UPI"), FieldMark::Optional,
          withButton(text(QStringLiteral("upiId"), QStringLiteral("UPI ID eg. sharmastore@okhdfcbank")), QStringLiteral("Verify UPI ID"), &m_verify),
          QStringLiteral("This UPI ID can be shown on invoices and bills."));
    place(QStringLiteral("UPI Number"), FieldMark::Optional, text(QStringLiteral("upiNumber"), QStringLiteral("GPay/PhonePe Number (Optional)")));
    QLineEdit* balance = text(QStringLiteral("openingBalance"), QStringLiteral("Opening Balance (Optional)"));
    auto* validator = new QDoubleValidator(balance);
    // The C locale makes the point the decimal sign whatever the system's language, and standard
    // notation refuses exponents such as 1e5. The validator limits what is typed, not what
    // fillForm() sets with setText().
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setDecimals(2);
    balance->setValidator(validator);
    place(QStringLiteral("Opening Balance"), FieldMark::Optional, balance);

    // The first row below the fields, rounded up so that a half-filled row is not overwritten:
    // nine fields take rows 0 to 4, and (9 + 1) / 2 gives 5. The checkbox follows in row 6.
    const int row = (cell + 1) / 2;
    m_notes = new TextArea(4, formHost);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(QStringLiteral("Beneficiary Name, SWIFT Code etc..."));
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Notes")), m_notes, QString(), formHost), row, 0, 1, 2);
    m_default = new QCheckBox(QStringLiteral("Set as default bank"), formHost);
    grid->addWidget(m_default, row + 1, 0, 1, 2);
    drawerBody()->addWidget(formHost);
    drawerBody()->addStretch(1);
}

// The first four lines are always present, so an empty holder name leaves a blank line; UPI and
// balance are added only when there is something to show. Each value is escaped because the cell
// is drawn as HTML: a name such as A <B> would otherwise lose its second part as a tag.
QString BanksPage::detailsHtml(const bankAccounts::BankAccount& bank)
{
    QStringList lines{QStringLiteral("<b>%1</b>").arg(bank.bankName.toHtmlEscaped()), bank.accountNumber.toHtmlEscaped(),
                      bank.accountHolderName.toHtmlEscaped(), bank.ifscCode.toHtmlEscaped()};
    if (!bank.upiId.isEmpty())
        lines << QStringLiteral("UPI: ") + bank.upiId.toHtmlEscaped();
    // An unset balance and a balance of 0 are both left out, while a negative one is shown.
    const double balance = bank.openingBalance.value_or(0);
    if (balance != 0)
        lines << QStringLiteral("Opening Balance: ") + formatRupees(balance).toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

// Walks over the whole of m_fields, so the confirmation of the account number is emptied too.
// as_const keeps the loop from detaching the hash.
void BanksPage::clearForm(bool isDefault)
{
    for (QLineEdit* e : std::as_const(m_fields))
        e->clear();
    m_notes->clear();
    m_default->setChecked(isDefault);
}

// The confirmation gets the stored account number as well, so that checkForm() passes when a
// record is saved with its number untouched. An unset opening balance gives an empty box. Each
// name listed must be a key of m_fields, since an unknown one yields a null pointer.
void BanksPage::fillForm(const QJsonObject& record)
{
    const bankAccounts::BankAccount bank = bankAccounts::BankAccount::fromJson(record);
    const std::pair<const char*, QString> texts[] = {
        {"accountHolderName", bank.accountHolderName}, {"accountNumber", bank.accountNumber}, {"confirmAccountNumber", bank.accountNumber},
        {"ifscCode", bank.ifscCode},   {"bankName", bank.bankName},   {"branchName", bank.branchName},
        {"upiId", bank.upiId},         {"upiNumber", bank.upiNumber},
        {"openingBalance", bank.openingBalance ? toText(QJsonValue(*bank.openingBalance)) : QString()}};
    for (const auto& [name, text] : texts)
        m_fields.value(QLatin1String(name))->setText(text);
    m_notes->setPlainText(bank.notes);
    m_default->setChecked(bank.isDefault);
}

// Leaves out confirmAccountNumber, which serves only the comparison in checkForm(). The texts go
// out as they stand in the boxes.
QJsonObject BanksPage::formBody() const
{
    QJsonObject body;
    for (const char* f : {"accountHolderName", "accountNumber", "ifscCode", "bankName", "branchName", "upiId", "upiNumber"})
        body.insert(QLatin1String(f), m_fields.value(QLatin1String(f))->text());
    // When no amount can be read from the box, an empty string is sent instead of a number, so the
    // key is present either way and "no balance" stays distinct from 0.
    const std::optional<double> balance = readAmount(m_fields.value(QStringLiteral("openingBalance"))->text());
    body.insert(QStringLiteral("openingBalance"), balance ? QJsonValue(*balance) : QJsonValue(QString()));
    body.insert(QStringLiteral("notes"), m_notes->toPlainText());
    body.insert(QStringLiteral("isDefault"), m_default->isChecked());
    return body;
}

// Compares the two entries character by character, so an extra space counts as a difference. An
// empty result means there is no objection.
QString BanksPage::checkForm() const
{
    if (m_fields.value(QStringLiteral("accountNumber"))->text() != m_fields.value(QStringLiteral("confirmAccountNumber"))->text())
        return QStringLiteral("Bank account number and confirm bank account number must match");
    return {};
}

// For a bank named My Bank with account 1234 this gives "Delete My Bank (1234)?", so that two
// accounts at one bank can be told apart.
QString BanksPage::deleteQuestion(const QJsonObject& record) const
{
    const bankAccounts::BankAccount bank = bankAccounts::BankAccount::fromJson(record);
    return QStringLiteral("Delete ") + bank.bankName + QStringLiteral(" (") + bank.accountNumber + QStringLiteral(")?");
}

} // namespace qv
