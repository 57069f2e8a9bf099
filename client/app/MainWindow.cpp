/*
 * Builds the program window, sizes it to the screen and announces its first paint once.
 * placementFor() only calculates, while showWithinScreen() applies its answer to the primary
 * screen. The window filters its own events to notice the paint, and work that should wait for a
 * visible window hangs on firstPainted.
 */
#include "app/MainWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace qv {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(windowTitleText());
    setMinimumSize(kMinimumSize);
    resize(kPreferredSize);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("app"));
    setCentralWidget(container);
    installEventFilter(this);
}

QString MainWindow::windowTitleText()
{
    return QStringLiteral("Quorvix - Simple Billing and Invoice Management");
}

MainWindow::Placement MainWindow::placementFor(const QRect& available)
{
    // Room a window manager's frame and title bar take around the client area.
    constexpr int kFrame = 48;
    if (!available.isValid())
        return {QRect(QPoint(), kPreferredSize), kMinimumSize, false};
    // Needs 1328 by 848 free. An area of 1366 by 768 is too low, so the window is maximised there;
    // one of 1000 by 600 also lowers the minimum to 1000 by 600.
    if (available.width() >= kPreferredSize.width() + kFrame && available.height() >= kPreferredSize.height() + kFrame) {
        QRect r(QPoint(), kPreferredSize);
        r.moveCenter(available.center());
        return {r, kMinimumSize, false};
    }
    return {available, kMinimumSize.boundedTo(available.size()), true};
}

void MainWindow::showWithinScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const Placement place = placementFor(screen ? screen->availableGeometry() : QRect());
    // Set before the geometry, which the constructor's larger minimum would otherwise stretch on a
    // small screen.
    setMinimumSize(place.minimum);
    setGeometry(place.geometry); // also where it stays without a window manager to maximise it
    if (place.maximized)
        showMaximized();
    else
        show();
}

void MainWindow::setRootView(QWidget* view)
{
    view->setObjectName(QStringLiteral("app"));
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
