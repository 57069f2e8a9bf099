#pragma once
#include "common/ModalDialog.h"

#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qv {

class MessageLine;

// Asks before a generated e-way bill is cancelled at the portal, with the portal's reason and a
// remark. "Keep E-way Bill" is the default; "Cancel E-way Bill" asks the screen to send it. A
// refusal stays in the dialog with what was chosen.
class EWayCancelDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit EWayCancelDialog(QWidget* host);

    // Opens for an e-way row (its invoice number, e-way bill number and generation time).
    void openFor(const QJsonObject& row);
    QString invoiceNumber() const { return m_invoice; }
    QString question() const;
    int reasonCode() const;
    QString remark() const;
    void setCancelling(bool cancelling);
    void showError(const QString& text);

    QComboBox* reasonField() const { return m_reason; }
    QLineEdit* remarkField() const { return m_remark; }
    QPushButton* keepButton() const { return m_keep; }
    QPushButton* cancelButton() const { return m_cancel; }
    MessageLine* messageLine() const { return m_message; }

Q_SIGNALS:
    void cancelRequested(const QString& invoiceNumber, int reasonCode, const QString& remark);

protected:
    QWidget* initialFocus() const override;

private:
    void submit();

    QString m_invoice;
    QLabel* m_question = nullptr;
    QLabel* m_note = nullptr;
    QComboBox* m_reason = nullptr;
    QLineEdit* m_remark = nullptr;
    MessageLine* m_message = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qv
