#include "Options.h"
#include "Service.h"

#include <QGuiApplication>
#include <QTextStream>

#include <csignal>
#include <pthread.h>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // SIGINT and SIGTERM are taken by sigwait() below; blocked before any thread starts so that
    // every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Everything the service writes (the database, its key file) holds every tenant's records: for
    // its own user only.
    umask(077);

    // E-mailed documents are painted as PDFs: fonts need a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvix-server"));
    const qv::server::Invocation inv = qv::server::parseInvocation(app.arguments());
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (inv.command == qv::server::Invocation::Command::Help) {
        out << qv::server::usageText();
        return 0;
    }
    if (!inv.error.isEmpty()) {
        err << "quorvix-server: " << inv.error << Qt::endl;
        return 2;
    }
    if (inv.command == qv::server::Invocation::Command::CreateAdmin)
        return qv::server::createAdmin(inv);

    qv::server::Service service(inv.config);
    QString error;
    if (!service.start(&error)) {
        err << "quorvix-server: " << error << Qt::endl;
        return 1;
    }
    out << "listening on " << service.baseUrl() << Qt::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    err << "stopping (" << (signal == SIGTERM ? "SIGTERM" : "SIGINT") << ")" << Qt::endl;
    service.stop();
    return 0;
}
