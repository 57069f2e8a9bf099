// The reference for bench_startup: a bare Qt Widgets program (a main window holding a form and a
// table, no style sheet, no fonts of its own), reporting its first paint and idle memory exactly as
// the desktop program does with --bench-startup. Links Qt Widgets only.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>
#include <functional>

namespace {

// Takes the number from the VmRSS line of Linux's status file. A line such as "VmRSS:  51234 kB"
// loses its first 6 characters, is trimmed to "51234 kB" and split at the space, which gives
// 51234. The result is 0 when the file can't be opened or has no such line.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Nanoseconds on the system-wide monotonic clock, so a process that noted the same clock before
// launching this one can subtract the two readings.
long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class Window : public QMainWindow {
public:
    // Has to be set before the window is shown: calling an empty std::function throws.
    std::function<void()> onFirstPaint;

protected:
    bool event(QEvent* e) override
    {
        // The base class handles the event first, so by the time the callback is queued the paint
        // event has been dealt with.
        const bool r = QMainWindow::event(e);
        if (e->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued rather than called here, so the callback runs from the event loop and not
            // inside the paint handling. With the window as context, it is dropped if the window
            // goes first.
            QTimer::singleShot(0, this, [this] { onFirstPaint(); });
        }
        return r;
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    // Started before QApplication is built, so that the toolkit's own start counts towards the
    // first paint.
    clock.start();
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 800);
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Email or phone"), new QLineEdit);
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), password);
    form->addRow(new QPushButton(QStringLiteral("Sign in")));
    column->addLayout(form);
    auto* table = new QTableWidget(20, 4);
    table->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Customer"), QStringLiteral("Date"),
                                      QStringLiteral("Amount")});
    for (int r = 0; r < 20; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("INV-%1").arg(r + 1)));
        table->setItem(r, 1, new QTableWidgetItem(QStringLiteral("Customer %1").arg(r + 1)));
        // Padded to two digits: row 0 gives 2025-01-01 and row 19 gives 2025-01-20.
        table->setItem(r, 2, new QTableWidgetItem(QStringLiteral("2025-01-%1").arg(r + 1, 2, 10, QLatin1Char('0'))));
        table->setItem(r, 3, new QTableWidgetItem(QString::number(100.0 * (r + 1), 'f', 2)));
    }
    table->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(table);
    // The window takes ownership of the central widget, and with it the form and the table laid
    // out in it.
    window.setCentralWidget(central);
    window.onFirstPaint = [&] {
        QTextStream(stdout) << "first-paint-ms " << clock.elapsed() << Qt::endl
                            << "first-paint-clock-ns " << monotonicNs() << Qt::endl;
        // Memory is read 1.5 s after the first paint, once the work of starting has settled;
        // quitting then ends exec().
        QTimer::singleShot(1500, &app, [&] {
            QTextStream(stdout) << "idle-rss-kb " << residentKb() << Qt::endl;
            app.quit();
        });
    };
    window.show();
    return app.exec();
}
