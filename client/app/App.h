#pragma once
#include "shell/ScreenView.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace qv {

class AuthStore;
class InvoiceStore;

namespace modules {
struct Workspace;
}

// The root view: the sign-in screen while nobody is signed in, the administrator console for an
// administrator, otherwise the view of the active screen key limited by the user's permissions.
// The only place where the active screen changes.
class App : public QWidget {
    Q_OBJECT
public:
    // `invoice` is handed to the views through their context (may be null in tests).
    explicit App(AuthStore& auth, InvoiceStore* invoice = nullptr, QWidget* parent = nullptr);

    // Restores the session from the stored token. Call once, after the window is shown.
    void start();

    const QString& activeScreen() const { return m_active; }
    const QString& targetInvoiceNumber() const { return m_targetInvoice; }
    const QStringList& allowedScreens() const { return m_allowed; }
    QWidget* currentView() const { return m_view; }

public Q_SLOTS:
    // Resolves the key against the allowed screens and makes it the active screen; for "eway-bills"
    // and the registers the target invoice number is the options' `invoiceNumber`.
    void navigate(const QString& key, const QJsonObject& options = {});

Q_SIGNALS:
    // An ordinary user became signed in (restored, signed in or registered): the billing document
    // store initialises.
    void ordinaryUserSignedIn();
    // The session ended or an administrator signed in: the local billing draft is discarded.
    void draftShouldReset();
    void activeScreenChanged(const QString& key);
    // A new view fills the window (not emitted when a view only follows changed inputs).
    void viewReplaced(QWidget* view);

private:
    enum class Session { None, Admin, Ordinary };

    void onSessionChanged();
    void render();
    // What fills the window: the sign-in screen, the console, or a workspace view (by the kind of
    // view the module makes for the key).
    enum class Shown { Nothing, SignIn, Console, Workspace };
    void replaceView(QWidget* view, Shown shown, const void* kind = nullptr);
    // The screens' module; null (after saying so) when it cannot be loaded.
    const modules::Workspace* workspace();
    void setActive(const QString& key, const QString& targetInvoice);

    AuthStore& m_auth;
    ViewContext m_context;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_view;
    Shown m_shown = Shown::Nothing;
    const void* m_kind = nullptr; // of the workspace view shown
    Session m_session = Session::None;
    QStringList m_allowed;
    QString m_active = QStringLiteral("sales");
    QString m_targetInvoice;
};

} // namespace qv
