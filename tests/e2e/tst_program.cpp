// The desktop program as it is shipped: the executable with the modules it loads when they are first
// needed (its own service in local mode, the screens once a session is restored).
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::test;

namespace {

struct Run {
    int exitCode = -1;
    QString output; // stdout and stderr
};

// Runs the program until it has taken its screenshot and quit. The per-user folders are `home`; no
// keychain answers, so the session token is read from its file there.
Run runProgram(const QTemporaryDir& home, const QStringList& args, const QString& screenshot)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    env.insert(QStringLiteral("QUORVIX_SCREENSHOT"), screenshot);
    env.insert(QStringLiteral("QUORVIX_SCREENSHOT_DELAY_MS"), QStringLiteral("2500"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QUORVIX_CLIENT_BINARY), args);
    Run run;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
    } else {
        run.exitCode = p.exitCode();
    }
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void localModeStartsItsOwnService();
    void restoredSessionOpensTheWorkspace();
    void modulesComeOnlyFromTheProgramsFolders();
};

// Without a service address the program loads its service module and the sign-in screen's first
// request (the sales team) is answered by it.
void TestProgram::localModeStartsItsOwnService()
{
    QTemporaryDir home;
    const QString shot = home.filePath(QStringLiteral("shot.png"));
    const Run run = runProgram(home, {QStringLiteral("--data-dir"), home.filePath(QStringLiteral("service"))}, shot);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("GET /api/sales-team 200")), qPrintable(run.output));
    QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("service/quorvix.sqlite"))));
    QVERIFY(!QImage(shot).isNull());
}

// A stored session is restored against a separate service and the register opens: the screens'
// module is loaded and asks for its documents.
void TestProgram::restoredSessionOpensTheWorkspace()
{
    ServiceProcess svc;
    QString error;
    QVERIFY2(svc.start({}, &error), qPrintable(error));
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(shop, api, "program-shop");

    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data/Quorvix/Quorvix"));
    QVERIFY(QDir().mkpath(folder));
    QFile token(folder + QStringLiteral("/invoice-auth-token"));
    QVERIFY(token.open(QIODevice::WriteOnly));
    token.write(shop.token.toUtf8());
    token.close();

    const QString shot = home.filePath(QStringLiteral("shot.png"));
    const Run run = runProgram(home, {QStringLiteral("--service"), svc.baseUrl()}, shot);
    svc.stop();
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!QImage(shot).isNull());
    const QString log = svc.errorOutput();
    QVERIFY2(log.contains(QStringLiteral("GET /api/auth/me 200")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("GET /api/invoices")), qPrintable(log));
}

// A copy of the executable elsewhere finds no module beside it; the library search path of the
// environment does not lend it one.
void TestProgram::modulesComeOnlyFromTheProgramsFolders()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("quorvix"));
    QVERIFY(QFile::copy(QStringLiteral(QUORVIX_CLIENT_BINARY), copy));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QFileInfo(QStringLiteral(QUORVIX_CLIENT_BINARY)).absolutePath());
    p.setProcessEnvironment(env);
    p.start(copy, {QStringLiteral("render-pdf"), dir.filePath(QStringLiteral("in.json")), dir.filePath(QStringLiteral("out.pdf"))});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 1);
    const QString said = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("libquorvix-pdf.so was not found in ") + QFileInfo(copy).canonicalPath()), qPrintable(said));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
