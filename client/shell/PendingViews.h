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

class EWayBillsDashboard : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit EWayBillsDashboard(AuthStore* auth, QWidget* parent = nullptr);
};

class ReportsDashboard : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit ReportsDashboard(AuthStore* auth, QWidget* parent = nullptr);
};

class BarcodeAnalytics : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit BarcodeAnalytics(AuthStore* auth, QWidget* parent = nullptr);
};

class InventoryDashboard : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit InventoryDashboard(AuthStore* auth, QWidget* parent = nullptr);
};

class StockLedger : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit StockLedger(AuthStore* auth, QWidget* parent = nullptr);
};

class InventoryReports : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit InventoryReports(AuthStore* auth, QWidget* parent = nullptr);
};

class PurchasesDashboard : public PendingWorkspaceView {
    Q_OBJECT
public:
    explicit PurchasesDashboard(AuthStore* auth, QWidget* parent = nullptr);
};

} // namespace qv
