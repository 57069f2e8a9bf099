#include "Service.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::server::Service service({});
    QString error;
    if (!service.start(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    QTextStream(stdout) << "listening on " << service.baseUrl() << Qt::endl;
    return app.exec();
}
