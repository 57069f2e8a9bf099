/*
 * Builds the window around an empty placeholder page that setRootView later replaces, and emits
 * firstPainted a single time, after the window's filter on its own events has seen a first paint.
 */
#include "app/MainWindow.h"

#include <QEvent>
#include <QTimer>

namespace qv {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(windowTitleText());
    setMinimumSize(1024, 640);
    resize(1280, 800);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("app"));
    setCentralWidget(container);
    installEventFilter(this);
}

QString MainWindow::windowTitleText()
{
    return QStringLiteral("Quorvix - Simple Billing and Invoice Management");
}

void MainWindow::setRootView(QWidget* view)
{
    view->setObjectName(QStringLiteral("app"));
    // QMainWindow takes ownership of the view and deletes the central widget it replaces, so
    // callers must not keep using the old one.
    setCentralWidget(view);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_painted && watched == this && event->type() == QEvent::Paint) {
        m_painted = true;
        // Report once the paint has been flushed to the screen.
        QTimer::singleShot(0, this, &MainWindow::firstPainted);
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace qv
