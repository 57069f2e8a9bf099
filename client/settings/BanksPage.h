/*
 * Declares the settings page for bank accounts on top of RecordListPage. The overrides are the
 * points where the form meets the general list, and the accessors hand out the form's widgets,
 * which exist once the constructor has run.
 */
#pragma once
#include "service/BankAccountsApi.h"
#include "settings/RecordListPage.h"

#include <QHash>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv {

class TextArea;

// The business's bank accounts ("banks").
class BanksPage : public RecordListPage {
    Q_OBJECT
public:
    // The values are column indexes of the table; DetailsColumn picks the column that gets the
    // rich-text delegate, so the order matters.
    enum Column { DefaultColumn, DetailsColumn, ActionsColumn };

    explicit BanksPage(const ViewContext& context, QWidget* parent = nullptr);

    // The form's one-line fields by their JSON name, and "confirmAccountNumber".
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    TextArea* notesField() const { return m_notes; }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* fetchBankDetailsButton() const { return m_fetch; }
    QPushButton* verifyUpiButton() const { return m_verify; }

    // The "Bank Details" cell text (rich text).
    static QString detailsHtml(const bankAccounts::BankAccount& bank);

protected:
    void clearForm(bool isDefault) override;
    void fillForm(const QJsonObject& record) override;
    QJsonObject formBody() const override;
    QString checkForm() const override;
    QString deleteQuestion(const QJsonObject& record) const override;

private:
    void buildForm();

    // Filled once by buildForm(). The widgets belong to their Qt parents, not to the hash, and
    // field() gives null for an unknown name.
    QHash<QString, QLineEdit*> m_fields;
    TextArea* m_notes = nullptr;
    QCheckBox* m_default = nullptr;
    QPushButton* m_fetch = nullptr;
    QPushButton* m_verify = nullptr;
};

} // namespace qv
