#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class AuthStore;
class MessageLine;

// The sign-in screen: sign in (also as administrator), create an account, ask again for the
// verification e-mail, and reset a forgotten password with a reset token.
class AuthPanel : public QWidget {
    Q_OBJECT
public:
    explicit AuthPanel(AuthStore& auth, QWidget* parent = nullptr);

    // "login", "admin", "register", "forgot" or "reset"
    const QString& mode() const { return m_mode; }
    void setMode(const QString& mode);

private:
    // Layout (AuthPanelLayout.cpp)
    void buildUi();
    QWidget* buildBrandCard();
    QWidget* buildFormCard();
    QWidget* buildSignInForm();
    QWidget* buildRegisterForm();
    QWidget* buildForgotForm();
    QWidget* buildResetForm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Which form's action made the session store's error; only that form shows it.
    enum class ErrorOwner { None, SignIn, Register };

    // Behaviour
    void connectForms();
    void focusFirstField();
    void refresh();
    void refreshForgotAndReset();
    void formEdited(ErrorOwner form);
    void accountFormEdited();
    void clearAccountLines();
    void openForgot();
    void submitSignIn();
    void submitRegister();
    void submitForgot();
    void submitReset();
    void resendVerification();
    void loadSalesTeam();
    void fillSalesTeam();
    bool verificationNeeded() const;

    AuthStore& m_auth;
    QString m_mode = QStringLiteral("login");

    // Screen state not held by a widget
    QString m_info;
    ErrorOwner m_errorOwner = ErrorOwner::SignIn; // a failed restore shows on the sign-in form
    bool m_resendBusy = false;
    QJsonArray m_salesTeam;
    bool m_salesTeamLoading = false;
    QString m_salesTeamError;
    bool m_accountBusy = false;
    QString m_accountError;
    QString m_accountSuccess;
    QJsonObject m_providerStatus;
    bool m_hasProviderStatus = false;

    // Tabs
    QPushButton* m_tabLogin = nullptr;
    QPushButton* m_tabRegister = nullptr;
    QPushButton* m_tabAdmin = nullptr;

    // Sign-in form
    QWidget* m_signInForm = nullptr;
    QLabel* m_signInHeading = nullptr;
    QLineEdit* m_identifier = nullptr;
    QLineEdit* m_password = nullptr;
    MessageLine* m_signInError = nullptr;
    QLabel* m_infoLine = nullptr;
    QPushButton* m_resend = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_forgotLink = nullptr;

    // Registration form
    QWidget* m_registerForm = nullptr;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_email = nullptr;
    QLabel* m_emailNotice = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_regPassword = nullptr;
    QWidget* m_salesBox = nullptr;
    QComboBox* m_salesMember = nullptr;
    QLabel* m_salesError = nullptr;
    MessageLine* m_registerError = nullptr;
    QPushButton* m_register = nullptr;

    // Forgot-password form
    QWidget* m_forgotForm = nullptr;
    QLineEdit* m_forgotIdentifier = nullptr;
    MessageLine* m_forgotError = nullptr;
    QLabel* m_forgotSuccess = nullptr;
    QFrame* m_providerBox = nullptr;
    QLabel* m_providerEmail = nullptr;
    QLabel* m_providerSms = nullptr;
    QPushButton* m_forgot = nullptr;

    // Reset form
    QWidget* m_resetForm = nullptr;
    QLineEdit* m_resetToken = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    MessageLine* m_resetError = nullptr;
    QLabel* m_resetSuccess = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace qv
