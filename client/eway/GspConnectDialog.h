#pragma once
#include "common/ModalDialog.h"

#include <QJsonObject>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qv {

class MessageLine;

// Connecting the business to a GSP in three steps: the provider's details, the portal login, done.
// The form lives only in this dialog; the service keeps what is connected.
class GspConnectDialog : public ModalDialog {
    Q_OBJECT
public:
    explicit GspConnectDialog(QWidget* host);

    // Opens at step 3 when `status` says configured, else at step 1, with the status's base address
    // and GSTIN copied into the form.
    void openFor(const QJsonObject& status);
    int step() const { return m_step; }
    bool isConnecting() const { return m_connecting; }
    QString message() const;
    // The message at the dialog's foot: red for a refusal or a missing field.
    void setMessage(const QString& text, bool failed = false);
    bool messageIsError() const;
    QJsonObject form() const;

    QComboBox* providerField() const { return m_provider; }
    QLineEdit* gstinField() const { return m_gstin; }
    QLineEdit* baseUrlField() const { return m_baseUrl; }
    QLineEdit* pathField() const { return m_path; }
    QLineEdit* cancelPathField() const { return m_cancelPath; }
    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* passwordToggle() const { return m_toggle; }
    QPushButton* proceedButton() const { return m_proceed; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* doneButton() const { return m_done; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* connectedText() const { return m_connectedText; }
    QLabel* doneHeading() const { return m_doneHeading; }
    QList<QLabel*> stepMarks() const { return m_marks; }

Q_SIGNALS:
    // The service's status after a successful connect.
    void connected(const QJsonObject& status);
    void messageChanged(const QString& text, bool failed);

public Q_SLOTS:
    void proceed();
    void submit();

private:
    QWidget* buildDetails();
    QWidget* buildLogin();
    QWidget* buildDone();
    QWidget* buildSteps();
    void setStep(int step);
    void setConnecting(bool connecting);

    int m_step = 1;
    bool m_connecting = false;
    QJsonObject m_status;
    QLabel* m_caption = nullptr;
    QList<QLabel*> m_marks;
    QList<QLabel*> m_markTexts;
    QList<QWidget*> m_pages;
    QComboBox* m_provider = nullptr;
    QLineEdit* m_gstin = nullptr;
    QLineEdit* m_baseUrl = nullptr;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_cancelPath = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_toggle = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_proceed = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_done = nullptr;
    QLabel* m_connectedText = nullptr;
    QLabel* m_doneHeading = nullptr;
    MessageLine* m_message = nullptr;
};

} // namespace qv
