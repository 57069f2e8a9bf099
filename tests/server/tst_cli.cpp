// The quorvix-server program: create-admin, the command line, the request log, and a clean stop
// on SIGTERM that keeps committed data.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace qv::test;

namespace {

// Result of one finished run. exitCode keeps -1 for a process that crashed, a value that no row of
// commandLine_data() expects, so a crash there cannot pass for a refusal.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the server binary as a child process and blocks until it ends, for at most 60 seconds. The
// arguments go over as a list without a shell, so a value with a blank, such as "Head Office",
// arrives as one argument.
Run runServer(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QUORVIX_SERVER_BINARY), args);
    p.waitForFinished(60000);
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is mapped to -1
    // here.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class CliTest : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void adminAndCleanStop();
};

// Each row is a command line that ends by itself: exit code 0 for help, 2 for a command line that
// is refused. "says" is a fragment of the output, not the whole text.
void CliTest::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << "--smtp-url";
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2 << "unknown option --bogus";
    QTest::newRow("bad listen") << QStringList{QStringLiteral("--listen"), QStringLiteral("nowhere")} << 2 << "HOST:PORT";
    QTest::newRow("create-admin without store") << QStringList{QStringLiteral("create-admin"), QStringLiteral("--email"), QStringLiteral("a@example.test")} << 2 << "--data-dir";
    // Everything but the password is given, so the message can only be about the password.
    QTest::newRow("create-admin without password") << QStringList{QStringLiteral("create-admin"), QStringLiteral("--data-dir"), QStringLiteral("/tmp"), QStringLiteral("--email"), QStringLiteral("a@example.test"), QStringLiteral("--name"), QStringLiteral("A")} << 2 << "--password";
}

void CliTest::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const Run run = runServer(args);
    QCOMPARE(run.exitCode, exitCode);
    // Both streams are searched together, because help and error texts need not go to the same
    // one. The joined text is also what a failure prints.
    QVERIFY2((run.out + run.err).contains(says), qPrintable(run.out + run.err));
}

void CliTest::adminAndCleanStop()
{
    // An empty store on this backend, migrated by a first start.
    TestService svc;
    QV_START_SERVICE(svc);
    // The service was needed only to create the store. It is stopped before create-admin opens the
    // same store, and the store has to outlive stop(), since its location is used from here on.
    svc.stop();
    const QStringList store = svc.backend() == QLatin1String("postgres")
        ? QStringList{QStringLiteral("--database"), svc.databaseUrl()}
        : QStringList{QStringLiteral("--data-dir"), svc.dataDir()};
    const QString adminPassword = QStringLiteral("Admin#Pass2025");
    // The store options sit between the subcommand and the account options. The same list later
    // starts the server, so both work on one store.
    auto createAdmin = [&](const QString& email, const QString& password) {
        return runServer(QStringList{QStringLiteral("create-admin")} + store
                         + QStringList{QStringLiteral("--email"), email, QStringLiteral("--password"), password, QStringLiteral("--name"), QStringLiteral("Head Office")});
    };

    // "password" has 8 characters, two short of the minimum. The next call uses the same e-mail
    // and must report "created", which shows that this refused run left no account behind.
    const Run weak = createAdmin(QStringLiteral("boss@example.test"), QStringLiteral("password"));
    QVERIFY(weak.exitCode != 0);
    QVERIFY(weak.err.contains(QLatin1String("at least 10 characters")));
    const Run created = createAdmin(QStringLiteral("boss@example.test"), adminPassword);
    QCOMPARE(created.exitCode, 0);
    QVERIFY(created.out.contains(QLatin1String("created administrator")));

    ServiceProcess proc;
    QString error;
    QVERIFY2(proc.start(store, &error), qPrintable(error));
    {
        ApiClient api(proc.baseUrl());
        const Reply admin = api.post(QStringLiteral("/api/auth/login"), {{QStringLiteral("identifier"), QStringLiteral("boss@example.test")}, {QStringLiteral("password"), adminPassword}});
        QCOMPARE(admin.status, 200);
        QCOMPARE(admin.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("admin"));

        // Promoting an existing account sets its role and password.
        QV_ACCOUNT(user, api, "shopkeeper");
        QCOMPARE(user.user.value(QStringLiteral("role")).toString(), QStringLiteral("user"));
        // This runs as a second process while the server is up. The login below must therefore see
        // the new role and password without a restart.
        const Run promoted = createAdmin(user.email, adminPassword);
        QCOMPARE(promoted.exitCode, 0);
        QVERIFY(promoted.out.contains(QLatin1String("promoted")));
        const Reply again = api.post(QStringLiteral("/api/auth/login"), {{QStringLiteral("identifier"), user.email}, {QStringLiteral("password"), adminPassword}});
        QCOMPARE(again.object().value(QStringLiteral("user")).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
    }

    proc.stop(); // SIGTERM
    QVERIFY(proc.exitedNormally());
    QCOMPARE(proc.exitCode(), 0);
    // The log is read after the process has ended, so it holds the output of the whole run.
    const QString log = proc.errorOutput();
    // With MultilineOption, ^ and $ match at line breaks, so one log line has to fit from end to
    // end, for example "POST /api/auth/login 200 12.3ms". Anything added to the line would break
    // the match.
    QVERIFY2(log.contains(QRegularExpression(QStringLiteral("^POST /api/auth/login 200 [0-9.]+ms$"), QRegularExpression::MultilineOption)), qPrintable(log));
    // The admin password was sent in the login bodies above, so a log that printed bodies would
    // show it here.
    QVERIFY(!log.contains(adminPassword));
    QVERIFY(!log.contains(testPassword()));
    QVERIFY(!log.contains(QLatin1String("token")));

    // What was committed before the stop is there after a restart.
    QVERIFY2(proc.start(store, &error), qPrintable(error));
    ApiClient api(proc.baseUrl());
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), {{QStringLiteral("identifier"), QStringLiteral("shopkeeper@example.test")}, {QStringLiteral("password"), adminPassword}}).status, 200);
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
