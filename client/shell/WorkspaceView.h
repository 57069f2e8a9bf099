#pragma once
#include "shell/ScreenView.h"

class QVBoxLayout;

namespace qv {

class AuthStore;
class WorkspaceShell;

// A workspace screen drawn inside the workspace frame: the frame follows the session's user and the
// view's `activeScreen`, its navigate requests go to the root view and its "Logout" ends the
// session. Screens put their content in frame()->setContent() and their drawers over
// frame()->overlayHost().
class WorkspaceView : public ScreenView {
    Q_OBJECT
public:
    explicit WorkspaceView(AuthStore* auth, QWidget* parent = nullptr);

    WorkspaceShell* frame() const { return m_frame; }

protected:
    AuthStore* auth() const { return m_auth; }
    // The column of a screen's page inside the frame, with the margins every workspace screen keeps.
    static QVBoxLayout* pageColumn(QWidget* page, int spacing);

private:
    AuthStore* m_auth;
    WorkspaceShell* m_frame;
};

} // namespace qv
