/*
 * Provides placeholder pages that show a muted, centred title, either bare or inside the workspace
 * frame. The named dashboards add no behaviour: each passes its own title to the framed
 * placeholder, which builds the page, and exists as a separate class so that it can be constructed
 * by type.
 */
#include "shell/PendingViews.h"

#include "shell/WorkspaceShell.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

PendingView::PendingView(const QString& title, QWidget* parent)
    : ScreenView(parent)
{
    // The label is the layout's only item and gets the whole area, so its centre alignment puts
    // the title in the middle of the page.
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setProperty("role", "muted");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

PendingWorkspaceView::PendingWorkspaceView(const QString& title, AuthStore* auth, QWidget* parent)
    : WorkspaceView(auth, parent)
{
    // Made without a parent because it is handed to the workspace frame at the end. The layout
    // belongs to this inner page and not to the view itself, which leaves the frame's own
    // arrangement alone.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setProperty("role", "muted");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    frame()->setContent(page);
}

EWayBillsDashboard::EWayBillsDashboard(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("E-way bills"), auth, parent)
{
}

ReportsDashboard::ReportsDashboard(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("Reports"), auth, parent)
{
}

BarcodeAnalytics::BarcodeAnalytics(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("Barcode analytics"), auth, parent)
{
}

InventoryDashboard::InventoryDashboard(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("Inventory dashboard"), auth, parent)
{
}

StockLedger::StockLedger(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("Stock ledger"), auth, parent)
{
}

InventoryReports::InventoryReports(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("Inventory reports"), auth, parent)
{
}

PurchasesDashboard::PurchasesDashboard(AuthStore* auth, QWidget* parent)
    : PendingWorkspaceView(QStringLiteral("Purchases"), auth, parent)
{
}

} // namespace qv
