/*
 * Shows sign-in, admin sign-in, registration, forgotten password and password reset in one panel,
 * with m_mode choosing the visible form. Handlers change the members and then call refresh(),
 * which derives the widgets' state from them and from AuthStore. Sign-in and registration go
 * through the store and share its one error, so m_errorOwner records which form may show it. The
 * forgot, reset and resend requests call the accounts functions directly and keep their own busy
 * flags and messages. Continuations are bound to the panel, so answers are dropped once it is
 * gone.
 */
#include "session/AuthPanel.h"

#include "common/FormLayout.h"
#include "service/Accounts.h"
#include "service/ApiError.h"
#include "session/AuthStore.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QShowEvent>

namespace qv {

namespace {

// The values of m_mode. Each new one needs its own case in refresh() and focusFirstField(); the
// latter treats an unknown mode as the reset form.
const QString kLogin = QStringLiteral("login");
const QString kAdmin = QStringLiteral("admin");
const QString kRegister = QStringLiteral("register");
const QString kForgot = QStringLiteral("forgot");
const QString kReset = QStringLiteral("reset");

const QString kUserExample = QStringLiteral("you@yourbusiness.in or +91...");
const QString kAdminExample = QStringLiteral("admin@yourbusiness.in");
const QString kResetNotSetUp = QStringLiteral(
    "Password reset is not set up on this service. Please contact your administrator to reset your password.");

// Sets a secondary message line, shown only while it has text.
void setLine(QLabel* line, const QString& text)
{
    // A wrapped label's height depends on its width, so the minimum height is worked out again
    // when the text changes. That needs a visible line with a real width, hence the check.
    if (line->text() != text) {
        line->setText(text);
        if (line->isVisible() && line->width() > 0)
            line->setMinimumHeight(line->heightForWidth(line->width()));
    }
    line->setVisible(!text.isEmpty());
}

// Connects a form's shared behaviour: Enter submits, an edit clears the form's message.
template <typename Submit, typename Edited>
void controlForm(QWidget* form, MessageLine* messages, QObject* receiver, Submit submit, Edited edited)
{
    auto* control = new FormController(form, messages);
    control->watch(form);
    QObject::connect(control, &FormController::submitRequested, receiver, submit);
    QObject::connect(control, &FormController::edited, receiver, edited);
}

// Re-applies the style sheet after a dynamic property changed.
void setStyleFlag(QWidget* w, const char* name, bool on)
{
    // refresh() calls this on every pass, so an unchanged flag returns before the costly
    // restyling. A property that was never set reads as false.
    if (w->property(name).toBool() == on)
        return;
    w->setProperty(name, on);
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// The e-mail syntax browsers accept in an e-mail field.
bool isWellFormedEmail(const QString& value)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)"
        R"((?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)"));
    // A dot in the domain is not required: "asha@shop" passes, while "asha@-shop" fails because a
    // domain label may not begin with a hyphen.
    return re.match(value).hasMatch();
}

QWidget* firstEmpty(std::initializer_list<QLineEdit*> fields)
{
    // Spaces count as content here. When every field is filled the first one is returned, so the
    // list must not be empty.
    for (QLineEdit* f : fields) {
        if (f->text().isEmpty())
            return f;
    }
    return *fields.begin();
}

} // namespace

AuthPanel::AuthPanel(AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
{
    // The widgets must exist before the connections and the first setMode(), which both use them.
    buildUi();
    connectForms();
    connect(&m_auth, &AuthStore::changed, this, &AuthPanel::refresh);
    setMode(kLogin);
    if (!m_auth.isLoading()) {
        loadSalesTeam();
        return;
    }
    // At start the session is being restored (the service may not be up yet): the sales team is
    // asked for once that is over, and only if this screen is still needed.
    m_salesTeamLoading = true;
    fillSalesTeam();
    refresh();
    // This helper is the context of the connection, so deleting it ends the connection and the
    // sales team is requested at most once from here. The panel owns it in case the panel goes
    // first.
    auto* once = new QObject(this);
    connect(&m_auth, &AuthStore::changed, once, [this, once] {
        // changed() may also fire while the restore is still running; those signals are passed
        // over.
        if (m_auth.isLoading())
            return;
        delete once;
        if (!m_auth.isAuthenticated())
            loadSalesTeam();
    });
}

void AuthPanel::connectForms()
{
    connect(m_tabLogin, &QPushButton::clicked, this, [this] {
        clearAccountLines();
        setMode(kLogin);
    });
    connect(m_tabRegister, &QPushButton::clicked, this, [this] { setMode(kRegister); });
    connect(m_tabAdmin, &QPushButton::clicked, this, [this] { setMode(kAdmin); });

    connect(m_signIn, &QPushButton::clicked, this, &AuthPanel::submitSignIn);
    controlForm(m_signInForm, m_signInError, this, [this] { submitSignIn(); },
                [this] { formEdited(ErrorOwner::SignIn); });
    connect(m_resend, &QPushButton::clicked, this, &AuthPanel::resendVerification);
    connect(m_forgotLink, &QPushButton::clicked, this, &AuthPanel::openForgot);

    connect(m_register, &QPushButton::clicked, this, &AuthPanel::submitRegister);
    controlForm(m_registerForm, m_registerError, this, [this] { submitRegister(); },
                [this] { formEdited(ErrorOwner::Register); });
    // textEdited fires for typing but not for setText(), so the notice goes away only when the
    // user changes the address.
    connect(m_email, &QLineEdit::textEdited, this, [this] {
        setLine(m_emailNotice, QString());
        setStyleFlag(m_email, "invalid", false);
    });

    // The forgot and reset forms share one message (the account request's).
    connect(m_forgot, &QPushButton::clicked, this, &AuthPanel::submitForgot);
    connect(m_reset, &QPushButton::clicked, this, &AuthPanel::submitReset);
    controlForm(m_forgotForm, m_forgotError, this, [this] { submitForgot(); }, [this] { accountFormEdited(); });
    controlForm(m_resetForm, m_resetError, this, [this] { submitReset(); }, [this] { accountFormEdited(); });
}

void AuthPanel::accountFormEdited()
{
    // The lines were already emptied when the request started, and its answer will fill them.
    if (m_accountBusy)
        return;
    clearAccountLines();
    refresh();
}

void AuthPanel::formEdited(ErrorOwner form)
{
    // The store keeps its error text; giving up ownership only stops this form from showing it. An
    // error owned by the other form is left alone.
    if (m_errorOwner == form)
        m_errorOwner = ErrorOwner::None;
    refresh(); // the information line stays: only a registration empties it
}

void AuthPanel::setMode(const QString& mode)
{
    m_mode = mode;
    // refresh() comes first because it makes visible the form whose field is to take the focus.
    refresh();
    focusFirstField();
}

void AuthPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor's setMode() runs before the panel is on screen, so the focus is set again
    // each time the panel is shown.
    focusFirstField();
}

void AuthPanel::focusFirstField()
{
    QWidget* field = nullptr;
    // Both sign-in modes use the same two fields, so a name typed in one is still there in the
    // other and the focus moves on to the password.
    if (m_mode == kLogin || m_mode == kAdmin)
        field = firstEmpty({m_identifier, m_password});
    else if (m_mode == kRegister)
        field = firstEmpty({m_fullName, m_email, m_phone, m_regPassword});
    else if (m_mode == kForgot)
        field = m_forgotIdentifier;
    else
        field = firstEmpty({m_resetToken, m_newPassword, m_confirmPassword});
    field->setFocus(Qt::OtherFocusReason);
}

bool AuthPanel::verificationNeeded() const
{
    // The case is recognised by the wording of the message alone, so "Please verify your email
    // first" matches. If the service words it differently, the resend button does not appear.
    return m_auth.error().contains(QLatin1String("verify your email"), Qt::CaseInsensitive);
}

// Changes widgets and none of the panel's own state, so it can be called again at no risk of
// altering a request in progress. Code that changes a member shown here has to call it afterwards.
void AuthPanel::refresh()
{
    const bool signInMode = m_mode == kLogin || m_mode == kAdmin;
    const bool admin = m_mode == kAdmin;
    const bool loading = m_auth.isLoading();

    setStyleFlag(m_tabLogin, "active", m_mode == kLogin);
    setStyleFlag(m_tabRegister, "active", m_mode == kRegister);
    setStyleFlag(m_tabAdmin, "active", admin);
    m_signInForm->setVisible(signInMode);
    m_registerForm->setVisible(m_mode == kRegister);
    m_forgotForm->setVisible(m_mode == kForgot);
    m_resetForm->setVisible(m_mode == kReset);

    // Sign-in
    m_signInHeading->setText(admin ? QStringLiteral("Super admin login") : QStringLiteral("Welcome back"));
    m_identifier->setPlaceholderText(admin ? kAdminExample : kUserExample);
    // The error of the previous attempt is hidden while a new one is running.
    const bool signInError = m_errorOwner == ErrorOwner::SignIn && !loading;
    m_signInError->showError(signInError ? m_auth.error() : QString());
    setLine(m_infoLine, m_info);
    // Resending is offered only beside a visible sign-in error that asks for verification, not for
    // the same error after a registration.
    m_resend->setVisible(signInError && verificationNeeded());
    m_resend->setText(m_resendBusy ? QStringLiteral("Sending...") : QStringLiteral("Resend verification email"));
    m_resend->setEnabled(!m_resendBusy);
    m_signIn->setText(loading ? QStringLiteral("Signing in...")
                              : admin ? QStringLiteral("Sign in as admin") : QStringLiteral("Sign in"));
    m_signIn->setEnabled(!loading);
    m_forgotLink->setVisible(m_mode == kLogin);

    // Registration. A failure that is also the sales team's failure (service unreachable) shows once.
    const QString registerError = m_errorOwner == ErrorOwner::Register && !loading ? m_auth.error() : QString();
    // The box is hidden once loading has ended with neither members nor an error, since there
    // would be nothing to choose.
    m_salesBox->setVisible(!m_salesTeam.isEmpty() || m_salesTeamLoading || !m_salesTeamError.isEmpty());
    setLine(m_salesError, m_salesTeamError == registerError ? QString() : m_salesTeamError);
    m_registerError->showError(registerError);
    m_register->setText(loading ? QStringLiteral("Creating...") : QStringLiteral("Create account"));
    m_register->setEnabled(!loading);

    refreshForgotAndReset();
}

void AuthPanel::refreshForgotAndReset()
{
    // Both forms are given the same texts; as only the form of the current mode is visible, a
    // message is seen once.
    m_forgotError->showError(m_accountError);
    setLine(m_forgotSuccess, m_accountSuccess);
    m_resetError->showError(m_accountError);
    setLine(m_resetSuccess, m_accountSuccess);
    m_providerBox->setVisible(m_hasProviderStatus);
    if (m_hasProviderStatus) {
        // Which delivery works, and what the service says is missing for the other.
        auto line = [this](const char* what, const char* configured, const char* missing) {
            if (m_providerStatus.value(QLatin1String(configured)).toBool())
                return QString::fromLatin1(what) + QStringLiteral("configured");
            // With "smsMissing" holding ["KEY", "SENDER"] the line reads "SMS: missing KEY,
            // SENDER". A missing list adds no names.
            return QString::fromLatin1(what) + QStringLiteral("missing ")
                + m_providerStatus.value(QLatin1String(missing)).toVariant().toStringList().join(QStringLiteral(", "));
        };
        m_providerEmail->setText(line("Email: ", "emailConfigured", "emailMissing"));
        m_providerSms->setText(line("SMS: ", "smsConfigured", "smsMissing"));
    }
    m_forgotIdentifier->setPlaceholderText(kUserExample);
    m_forgot->setText(m_accountBusy ? QStringLiteral("Preparing...") : QStringLiteral("Send reset link"));
    m_forgot->setEnabled(!m_accountBusy);
    m_reset->setText(m_accountBusy ? QStringLiteral("Resetting...") : QStringLiteral("Reset password"));
    m_reset->setEnabled(!m_accountBusy);
}

void AuthPanel::clearAccountLines()
{
    m_accountError.clear();
    m_accountSuccess.clear();
    m_providerStatus = QJsonObject();
    m_hasProviderStatus = false;
}

void AuthPanel::openForgot()
{
    // The name typed at sign-in is carried over so that it need not be entered again.
    m_forgotIdentifier->setText(m_identifier->text());
    clearAccountLines();
    setMode(kForgot);
}

void AuthPanel::submitSignIn()
{
    // Enter reaches this method without going through the button, so disabling the button is not
    // enough to stop a second attempt.
    if (m_auth.isLoading())
        return;
    // Set before the call so that a refresh caused by the store's changed() already finds the
    // right owner for the error.
    m_errorOwner = ErrorOwner::SignIn;
    m_auth.login(m_identifier->text(), m_password->text())
        .then(this, [](const QJsonObject&) {})
        .onFailed(this, [](const ApiError&) {}); // shown through the store's error
}

void AuthPanel::submitRegister()
{
    if (m_auth.isLoading())
        return;
    const QString email = m_email->text().trimmed();
    // The e-mail is optional, so only a non-empty one is checked. A rejected one returns before
    // the information line and the error owner are touched.
    if (!email.isEmpty() && !isWellFormedEmail(email)) {
        setLine(m_emailNotice, email.contains(QLatin1Char('@'))
                                   ? QStringLiteral("Enter a valid email address, like name@example.com, or leave it empty.")
                                   : QStringLiteral("Include an \"@\" in the email address, or leave it empty."));
        setStyleFlag(m_email, "invalid", true);
        m_email->setFocus();
        return;
    }
    m_info.clear();
    m_errorOwner = ErrorOwner::Register;
    refresh();
    // The sales member is sent as the data of the chosen entry: an empty text for the first entry,
    // otherwise the id the service listed.
    const QJsonObject form{
        {QStringLiteral("fullName"), m_fullName->text()},
        {QStringLiteral("email"), email},
        {QStringLiteral("phone"), m_phone->text()},
        {QStringLiteral("password"), m_regPassword->text()},
        {QStringLiteral("salesMemberId"), QJsonValue::fromVariant(m_salesMember->currentData())},
    };
    m_auth.registerAccount(form)
        .then(this, [this](const QJsonObject& answer) {
            if (!answer.value(QLatin1String("requiresVerification")).toBool())
                return; // signed in at once, or neither: the form stays
            const QString message = answer.value(QLatin1String("message")).toString();
            m_info = message.isEmpty()
                ? QStringLiteral("Account created. Please check your email to verify before logging in.")
                : message;
            // m_info is set before this call because setMode() refreshes, and so puts the message
            // on the sign-in form.
            setMode(kLogin);
        })
        .onFailed(this, [](const ApiError&) {}); // shown through the store's error
}

void AuthPanel::submitForgot()
{
    if (m_accountBusy)
        return;
    // The flag is raised before refresh(), which then disables the buttons; it also blocks a
    // second submit by Enter. Both outcomes below must lower it, or the two forms would stay
    // locked.
    m_accountBusy = true;
    clearAccountLines();
    refresh();
    accounts::forgotPassword(m_forgotIdentifier->text())
        .then(this, [this](const QJsonObject& answer) {
            const QJsonValue status = answer.value(QLatin1String("providerStatus"));
            const QJsonObject provider = status.toObject();
            // Takes a providerStatus object with both deliveries off. With SMS alone configured,
            // or with no such object in the answer, the service's message is shown as a success.
            if (status.isObject() && !provider.value(QLatin1String("emailConfigured")).toBool()
                && !provider.value(QLatin1String("smsConfigured")).toBool()) {
                // No way to deliver a token: nothing was sent, whatever the answer's wording.
                m_accountError = kResetNotSetUp;
            } else {
                m_accountSuccess = answer.value(QLatin1String("message")).toString();
            }
            // The delivery details are shown with either result, so the user can see what is
            // missing even when one way works.
            m_hasProviderStatus = status.isObject();
            m_providerStatus = provider;
            m_accountBusy = false;
            refresh();
        })
        .onFailed(this, [this](const ApiError& e) {
            m_accountError = e.message();
            m_accountBusy = false;
            refresh();
        });
}

void AuthPanel::submitReset()
{
    if (m_accountBusy)
        return;
    // Old messages go first, so a repeated attempt does not show an earlier result beside the new
    // one.
    clearAccountLines();
    // The comparison is made here and a mismatch sends nothing; the service receives only one of
    // the two entries.
    if (m_newPassword->text() != m_confirmPassword->text()) {
        m_accountError = QStringLiteral("Passwords do not match");
        refresh();
        return;
    }
    m_accountBusy = true;
    refresh();
    accounts::resetPassword(m_resetToken->text(), m_newPassword->text())
        .then(this, [this](const QJsonObject& answer) {
            // The message moves to the information line because the reset form is about to be
            // hidden.
            m_info = answer.value(QLatin1String("message")).toString();
            // The old password no longer applies. Clearing it also lets setMode() put the focus
            // there when the identifier is filled in. After a failure the fields are kept for
            // another try.
            m_password->clear();
            m_resetToken->clear();
            m_newPassword->clear();
            m_confirmPassword->clear();
            m_accountBusy = false;
            setMode(kLogin);
        })
        .onFailed(this, [this](const ApiError& e) {
            m_accountError = e.message();
            m_accountBusy = false;
            refresh();
        });
}

void AuthPanel::resendVerification()
{
    QString identifier = m_identifier->text().trimmed();
    // Falls back on the registration form's e-mail, for someone who has just registered and not
    // yet typed a name at sign-in. With both empty nothing is sent.
    if (identifier.isEmpty())
        identifier = m_email->text().trimmed();
    if (identifier.isEmpty() || m_resendBusy)
        return;
    m_resendBusy = true;
    refresh();
    accounts::resendVerification(identifier)
        .then(this, [this](const QJsonObject& answer) {
            const QString message = answer.value(QLatin1String("message")).toString();
            m_info = message.isEmpty() ? QStringLiteral("Verification email sent.") : message;
            m_resendBusy = false;
            refresh();
        })
        .onFailed(this, [this](const ApiError& e) {
            // A failure goes to the information line as well, since the error line belongs to the
            // store's sign-in error.
            m_info = e.message();
            m_resendBusy = false;
            refresh();
        });
}

void AuthPanel::loadSalesTeam()
{
    m_salesTeamLoading = true;
    // Filled once now for the "Loading members..." entry and again when the request ends, which
    // replaces it.
    fillSalesTeam();
    refresh();
    accounts::listSalesTeam()
        .then(this, [this](const QJsonObject& answer) {
            m_salesTeam = answer.value(QLatin1String("salesTeam")).toArray();
            m_salesTeamLoading = false;
            fillSalesTeam();
            refresh();
        })
        .onFailed(this, [this](const ApiError& e) {
            // A failed load only adds a message; registration stays possible because choosing a
            // member is optional.
            m_salesTeamError = e.message();
            m_salesTeamLoading = false;
            fillSalesTeam();
            refresh();
        });
}

void AuthPanel::fillSalesTeam()
{
    // clear() loses the selection, so the chosen id is remembered and looked up again after the
    // list is rebuilt.
    const QVariant chosen = m_salesMember->currentData();
    m_salesMember->clear();
    m_salesMember->addItem(m_salesTeamLoading ? QStringLiteral("Loading members...")
                                              : QStringLiteral("Select sales member (optional)"),
                           QString());
    for (const QJsonValue& v : m_salesTeam) {
        const QJsonObject member = v.toObject();
        QString text = member.value(QLatin1String("fullName")).toString();
        // The phone stands in for a missing e-mail: "Ravi" with only the phone "555" is listed as
        // "Ravi - 555", and with neither as "Ravi".
        QString contact = member.value(QLatin1String("email")).toString();
        if (contact.isEmpty())
            contact = member.value(QLatin1String("phone")).toString();
        if (!contact.isEmpty())
            text += QStringLiteral(" - ") + contact;
        m_salesMember->addItem(text, member.value(QLatin1String("id")).toVariant());
    }
    const int again = m_salesMember->findData(chosen);
    // A member no longer in the list falls back to the first entry, which means no choice.
    m_salesMember->setCurrentIndex(again < 0 ? 0 : again);
}

} // namespace qv
