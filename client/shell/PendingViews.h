#pragma once
#include "shell/ScreenView.h"
#include "shell/WorkspaceView.h"

// Views whose screens are still to be built: empty pages of the right class, so that routing is
// complete. Each is replaced by its real view in the view factory.
namespace qv {

// A muted title in the middle of an empty page.
class PendingView : public ScreenView {
    Q_OBJECT
public:
    PendingView(const QString& title, QWidget* parent);
};

// The same inside the workspace frame, so that the frame is there and navigable.
class PendingWorkspaceView : public WorkspaceView {
    Q_OBJECT
public:
    PendingWorkspaceView(const QString& title, AuthStore* auth, QWidget* parent);
};

class AdminDashboard : public PendingView {
    Q_OBJECT
public:
    explicit AdminDashboard(QWidget* parent = nullptr);
};

} // namespace qv
