#include "settings/BanksPage.h"

#include "common/SideDrawer.h"
#include "service/BankAccountsApi.h"
#include "format/Format.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QLabel* fieldLabel(const QString& html, QWidget* parent)
{
    auto* l = new QLabel(html, parent);
    l->setProperty("role", "fieldLabel");
    l->setTextFormat(Qt::RichText);
    return l;
}

QString optionalLabel(const QString& text)
{
    return text.toHtmlEscaped() + QStringLiteral("<span style=\"color:#94a3b8; font-size:11px\">Optional</span>");
}

} // namespace

BanksPage::BanksPage(AuthStore* auth, QWidget* parent)
    : RecordListPage(auth, QStringLiteral("banks"), parent)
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
    QHash<int, RecordTable::CellFactory> cells;
    cells.insert(0, [](const QJsonObject& bank, int, QWidget* cellParent) -> QWidget* {
        auto* label = new QLabel(detailsHtml(bank), cellParent);
        label->setTextFormat(Qt::RichText);
        label->setContentsMargins(12, 10, 12, 10);
        label->setAttribute(Qt::WA_TranslucentBackground);
        return label;
    });
    setup(texts, ops, {TableColumn{QStringLiteral("Bank Details"), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 0}}, cells);

    // The drawer's form.
    auto* formHost = new QWidget;
    auto* grid = new QGridLayout(formHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(6);
    int row = 0;
    int col = 0;
    auto place = [&](const QString& label, QWidget* input, QWidget* note = nullptr) {
        auto* box = new QWidget(formHost);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 10);
        v->setSpacing(6);
        v->addWidget(fieldLabel(label, box));
        v->addWidget(input);
        if (note)
            v->addWidget(note);
        grid->addWidget(box, row, col);
        col = 1 - col;
        if (col == 0)
            ++row;
    };
    auto text = [&](const QString& name, const QString& placeholder) {
        auto* e = new QLineEdit(formHost);
        e->setObjectName(name);
        e->setPlaceholderText(placeholder);
        m_fields.insert(name, e);
        return e;
    };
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
    place(QStringLiteral("Account Holder Name"), text(QStringLiteral("accountHolderName"), QStringLiteral("Account Holder Name")));
    place(requiredLabel(QStringLiteral("Account No")), text(QStringLiteral("accountNumber"), QStringLiteral("Bank Account No.")));
    place(requiredLabel(QStringLiteral("Confirm Bank Account No")),
          text(QStringLiteral("confirmAccountNumber"), QStringLiteral("Confirm Bank Account No.")));
    place(requiredLabel(QStringLiteral("IFSC Code")),
          withButton(text(QStringLiteral("ifscCode"), QStringLiteral("IFSC Code")), QStringLiteral("Fetch Bank Details"), &m_fetch));
    place(requiredLabel(QStringLiteral("Bank Name")), text(QStringLiteral("bankName"), QStringLiteral("Bank Name")));
    place(requiredLabel(QStringLiteral("Branch Name")), text(QStringLiteral("branchName"), QStringLiteral("Bank Branch Name")));
    auto* upiNote = new QLabel(QStringLiteral("This UPI ID can be shown on invoices and bills."), formHost);
    upiNote->setProperty("role", "muted");
    place(optionalLabel(QStringLiteral("UPI ")),
          withButton(text(QStringLiteral("upiId"), QStringLiteral("UPI ID eg. sharmastore@okhdfcbank")), QStringLiteral("Verify UPI ID"), &m_verify),
          upiNote);
    place(optionalLabel(QStringLiteral("UPI Number ")), text(QStringLiteral("upiNumber"), QStringLiteral("GPay/PhonePe Number (Optional)")));
    QLineEdit* balance = text(QStringLiteral("openingBalance"), QStringLiteral("Opening Balance (Optional)"));
    auto* validator = new QDoubleValidator(balance);
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setDecimals(2);
    balance->setValidator(validator);
    place(optionalLabel(QStringLiteral("Opening Balance ")), balance);
    if (col == 1)
        ++row;
    col = 0;

    auto* notesBox = new QWidget(formHost);
    auto* nv = new QVBoxLayout(notesBox);
    nv->setContentsMargins(0, 0, 0, 10);
    nv->setSpacing(6);
    nv->addWidget(fieldLabel(QStringLiteral("Notes"), notesBox));
    m_notes = new QPlainTextEdit(notesBox);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(QStringLiteral("Beneficiary Name, SWIFT Code etc..."));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 24);
    nv->addWidget(m_notes);
    grid->addWidget(notesBox, row++, 0, 1, 2);
    m_default = new QCheckBox(QStringLiteral("Set as default bank"), formHost);
    grid->addWidget(m_default, row++, 0, 1, 2);
    drawerBody()->addWidget(formHost);
    drawerBody()->addStretch(1);
}

QString BanksPage::detailsHtml(const QJsonObject& bank)
{
    auto esc = [&](const char* f) { return bank.value(QLatin1String(f)).toString().toHtmlEscaped(); };
    QStringList lines{QStringLiteral("<b>%1</b>").arg(esc("bankName")), esc("accountNumber"), esc("accountHolderName"), esc("ifscCode")};
    if (!bank.value(QLatin1String("upiId")).toString().isEmpty())
        lines << QStringLiteral("UPI: ") + esc("upiId");
    const double balance = toNumber(bank.value(QLatin1String("openingBalance")));
    if (balance != 0)
        lines << QStringLiteral("Opening Balance: ") + formatRupees(balance).toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

void BanksPage::clearForm(bool isDefault)
{
    for (QLineEdit* e : std::as_const(m_fields))
        e->clear();
    m_notes->clear();
    m_default->setChecked(isDefault);
}

void BanksPage::fillForm(const QJsonObject& record)
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (it.key() == QLatin1String("confirmAccountNumber"))
            it.value()->setText(record.value(QLatin1String("accountNumber")).toString());
        else if (it.key() == QLatin1String("openingBalance"))
            it.value()->setText(toText(record.value(QLatin1String("openingBalance"))));
        else
            it.value()->setText(record.value(it.key()).toString());
    }
    m_notes->setPlainText(record.value(QLatin1String("notes")).toString());
    m_default->setChecked(record.value(QLatin1String("isDefault")).toBool());
}

QJsonObject BanksPage::formBody() const
{
    QJsonObject body;
    for (const char* f : {"accountHolderName", "accountNumber", "ifscCode", "bankName", "branchName", "upiId", "upiNumber"})
        body.insert(QLatin1String(f), m_fields.value(QLatin1String(f))->text());
    const QString balance = m_fields.value(QStringLiteral("openingBalance"))->text();
    bool ok = false;
    const double number = balance.toDouble(&ok);
    body.insert(QStringLiteral("openingBalance"), balance.isEmpty() || !ok ? QJsonValue(QString()) : QJsonValue(number));
    body.insert(QStringLiteral("notes"), m_notes->toPlainText());
    body.insert(QStringLiteral("isDefault"), m_default->isChecked());
    return body;
}

QString BanksPage::checkForm() const
{
    if (m_fields.value(QStringLiteral("accountNumber"))->text() != m_fields.value(QStringLiteral("confirmAccountNumber"))->text())
        return QStringLiteral("Bank account number and confirm bank account number must match");
    return {};
}

QString BanksPage::deleteQuestion(const QJsonObject& record) const
{
    return QStringLiteral("Delete ") + record.value(QLatin1String("bankName")).toString() + QStringLiteral(" (")
           + record.value(QLatin1String("accountNumber")).toString() + QStringLiteral(")?");
}

} // namespace qv
