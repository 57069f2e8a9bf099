#include "shell/PendingViews.h"

#include "shell/WorkspaceShell.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv {

PendingView::PendingView(const QString& title, QWidget* parent)
    : ScreenView(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setProperty("role", "muted");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

PendingWorkspaceView::PendingWorkspaceView(const QString& title, AuthStore* auth, QWidget* parent)
    : WorkspaceView(auth, parent)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setProperty("role", "muted");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    frame()->setContent(page);
}

AdminDashboard::AdminDashboard(QWidget* parent)
    : PendingView(QStringLiteral("Administrator console"), parent)
{
}

} // namespace qv
