#include "app/App.h"

#include "app/Modules.h"
#include "common/Branding.h"
#include "shell/Routing.h"
#include "shell/ScreenView.h"
#include "session/AuthPanel.h"
#include "session/AuthStore.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTextStream>
#include <QVBoxLayout>

namespace qv {

App::App(AuthStore& auth, InvoiceStore* invoice, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_layout(new QVBoxLayout(this))
{
    m_context.auth = &auth;
    m_context.invoice = invoice;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_allowed = routing::defaultScreens();
    // The render that follows shows the sign-in panel, as the session starts as None. Its
    // viewReplaced signal reaches no outside listener, because nobody can have connected during
    // construction.
    connect(&m_auth, &AuthStore::userChanged, this, &App::onSessionChanged);
    render();
}

void App::start()
{
    m_auth.restoreSession();
    // Runs once at start, whatever the restore brings.
    setActive(routing::resolveScreen(m_active, m_allowed), m_targetInvoice);
}

void App::navigate(const QString& key, const QJsonObject& options)
{
    const QString shown = routing::resolveScreen(key, m_allowed);
    // Asked for by a view of the workspace, whose module is loaded.
    const modules::Workspace* screens = modules::workspace();
    const QString target = shown == key && screens && screens->takesTargetDocument(shown)
        ? options.value(QLatin1String("invoiceNumber")).toString()
        : QString();
    setActive(shown, target);
    render();
}

void App::setActive(const QString& key, const QString& targetInvoice)
{
    // Stored before the early return, so that opening another invoice on the screen already active
    // still changes the target.
    m_targetInvoice = targetInvoice;
    if (m_active == key)
        return;
    m_active = key;
    Q_EMIT activeScreenChanged(key);
}

void App::onSessionChanged()
{
    Session now = Session::None;
    if (m_auth.isAuthenticated())
        now = m_auth.user().value(QLatin1String("role")).toString() == QLatin1String("admin") ? Session::Admin
                                                                                              : Session::Ordinary;
    // Signals mark a change of session kind; an updated record of the same kind skips this block.
    // The new kind is stored before emitting, so a slot that triggers this method again does not
    // repeat the signal.
    if (now != m_session) {
        m_session = now;
        if (now == Session::Ordinary) {
            Q_EMIT ordinaryUserSignedIn();
        } else {
            Q_EMIT draftShouldReset();
            setActive(QStringLiteral("sales"), QString());
        }
    }
    m_allowed = now == Session::None ? routing::defaultScreens() : routing::allowedScreens(m_auth.user());
    // Resolving is idempotent, so it can run on every change of the user record.
    const QString resolved = routing::resolveScreen(m_active, m_allowed);
    // The target belongs to the screen it was set for, so it is cleared when lost permissions move
    // the user elsewhere.
    setActive(resolved, resolved == m_active ? m_targetInvoice : QString());
    render();
}

void App::render()
{
    switch (m_session) {
    case Session::None:
        if (m_shown != Shown::SignIn)
            replaceView(new AuthPanel(m_auth, this), Shown::SignIn);
        return;
    case Session::Admin:
        if (m_shown != Shown::Console) {
            if (const modules::Workspace* screens = workspace())
                replaceView(screens->createAdminConsole(m_context, this), Shown::Console);
        }
        return;
    case Session::Ordinary:
        break;
    }
    const modules::Workspace* screens = workspace();
    if (!screens)
        return;
    const void* kind = screens->viewOf(m_active);
    if (m_shown == Shown::Workspace && m_kind == kind) {
        screens->applyInputs(static_cast<ScreenView*>(m_view.data()), m_active, m_targetInvoice);
        return;
    }
    ScreenView* view = screens->createView(m_active, m_targetInvoice, m_context, this);
    connect(view, &ScreenView::navigate, this, &App::navigate);
    replaceView(view, Shown::Workspace, kind);
}

const modules::Workspace* App::workspace()
{
    QString error;
    const modules::Workspace* screens = modules::workspace(&error);
    if (!screens) {
        // An incomplete installation: nothing past the sign-in screen can work.
        QTextStream(stderr) << error << Qt::endl;
        QMessageBox::critical(window(), QString::fromLatin1(kProductName),
                              QStringLiteral("Quorvix is not installed completely: %1").arg(error));
        QCoreApplication::exit(1);
    }
    return screens;
}

void App::replaceView(QWidget* view, Shown shown, const void* kind)
{
    if (m_view) {
        // The old view and its screen state go; answers still pending for it are dropped.
        m_layout->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    m_shown = shown;
    m_kind = kind;
    m_layout->addWidget(view);
    // A child shows with its parent; shown now, a view still out of sight would be polished and laid
    // out at once, and again at its real size.
    if (isVisible())
        view->show();
    Q_EMIT viewReplaced(view);
}

} // namespace qv
