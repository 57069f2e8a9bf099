/*
 * Builds the workspace frame as the view's whole area and ties it to the view and session by
 * signals. Screen changes and sign-out pass outwards; the active screen and user pass inwards.
 * Without an AuthStore, the session links are left out.
 */
#include "shell/WorkspaceView.h"

#include "shell/WorkspaceShell.h"
#include "session/AuthStore.h"

#include <QVBoxLayout>

namespace qv {

WorkspaceView::WorkspaceView(AuthStore* auth, QWidget* parent)
    : ScreenView(parent)
    , m_auth(auth)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new WorkspaceShell(this);
    layout->addWidget(m_frame);
    connect(m_frame, &WorkspaceShell::navigate, this, [this](const QString& key) { Q_EMIT navigate(key); });
    connect(this, &ScreenView::inputsChanged, this, [this] { m_frame->setActiveSection(activeScreen()); });
    if (m_auth) {
        // Hands over the current user at once, because userChanged reports later changes and the
        // frame would otherwise start without one.
        m_frame->setUser(m_auth->user());
        connect(m_auth, &AuthStore::userChanged, this, [this] { m_frame->setUser(m_auth->user()); });
        connect(m_frame, &WorkspaceShell::logoutRequested, m_auth, &AuthStore::logout);
    }
}

QVBoxLayout* WorkspaceView::pageColumn(QWidget* page, int spacing)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(spacing);
    return column;
}

} // namespace qv
