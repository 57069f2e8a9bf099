#pragma once
#include "settings/RecordListPage.h"

#include <QHash>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

// The business's bank accounts ("banks").
class BanksPage : public RecordListPage {
    Q_OBJECT
public:
    explicit BanksPage(AuthStore* auth, QWidget* parent = nullptr);

    // The form's one-line fields by their JSON name, and "confirmAccountNumber".
    QLineEdit* field(const QString& name) const { return m_fields.value(name); }
    QPlainTextEdit* notesField() const { return m_notes; }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* fetchBankDetailsButton() const { return m_fetch; }
    QPushButton* verifyUpiButton() const { return m_verify; }

    // The "Bank Details" cell text (rich text).
    static QString detailsHtml(const QJsonObject& bank);

protected:
    void clearForm(bool isDefault) override;
    void fillForm(const QJsonObject& record) override;
    QJsonObject formBody() const override;
    QString checkForm() const override;
    QString deleteQuestion(const QJsonObject& record) const override;

private:
    QHash<QString, QLineEdit*> m_fields;
    QPlainTextEdit* m_notes = nullptr;
    QCheckBox* m_default = nullptr;
    QPushButton* m_fetch = nullptr;
    QPushButton* m_verify = nullptr;
};

} // namespace qv
