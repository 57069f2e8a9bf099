/*
 * Runs the service under test in two ways: TestService hosts it inside the test process, and
 * ServiceProcess starts the server binary as a child. Both use a temporary data folder and the
 * loopback address. With the postgres backend, TestService creates a database of its own on the
 * first start, keeps it over later restarts and drops it in the destructor, after the service has
 * stopped.
 */
#include "TestService.h"

#include "db/Database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace qv::test {

namespace {

// Opens an administrative connection to the cluster in `url` (its "postgres" database).
QSqlDatabase adminConnection(const QUrl& url, const QString& name)
{
    // Qt registers the connection under `name`; the caller must let its copies go before calling
    // removeDatabase().
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host().isEmpty() ? QStringLiteral("127.0.0.1") : url.host());
    db.setPort(url.port(5432));
    db.setUserName(url.userName());
    db.setPassword(url.password());
    db.setDatabaseName(QStringLiteral("postgres"));
    return db;
}

} // namespace

TestService::TestService()
    : m_backend(backendFromEnvironment())
{
    m_config.listenHost = QStringLiteral("127.0.0.1");
    m_config.port = 0;
    m_config.dataDir = m_dir.path();
    m_config.allowLoopbackProviders = true; // the fake providers listen on 127.0.0.1
}

TestService::~TestService()
{
    stop();
    dropPostgresDatabase();
}

QString TestService::backendFromEnvironment()
{
    const QString b = qEnvironmentVariable("QUORVIX_TEST_BACKEND").toLower();
    // Upper and lower case are alike here, and an unset or unknown value means sqlite.
    return b == QLatin1String("postgres") ? b : QStringLiteral("sqlite");
}

bool TestService::createPostgresDatabase(QString* error)
{
    const QString base = qEnvironmentVariable("QUORVIX_TEST_PG_URL");
    if (base.isEmpty()) {
        // The "SKIP:" prefix lets the caller tell a missing cluster from a failure. A non-zero
        // integer in QUORVIX_TEST_REQUIRE_PG turns it into a plain error.
        if (qEnvironmentVariableIntValue("QUORVIX_TEST_REQUIRE_PG") == 0) {
            if (error)
                *error = QStringLiteral("SKIP: QUORVIX_TEST_PG_URL is not set (scripts/test.sh starts a cluster)");
            return false;
        }
        if (error)
            *error = QStringLiteral("QUORVIX_TEST_PG_URL is not set");
        return false;
    }
    const QUrl url(base);
    // Process id and random number keep parallel runs, and several services in one run, apart:
    // process 4242 with 0xbeef gives qvtest_4242_0000beef.
    m_pgDatabase = QStringLiteral("qvtest_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString conn = QStringLiteral("qv-admin-") + m_pgDatabase;
    bool ok = false;
    {
        // The inner block destroys the query and the connection object before removeDatabase(),
        // which otherwise warns that the connection is still in use.
        QSqlDatabase db = adminConnection(url, conn);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_pgDatabase));
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok) {
        // An empty name tells start() to try again and dropPostgresDatabase() that there is
        // nothing to drop.
        m_pgDatabase.clear();
        return false;
    }
    QUrl dbUrl(url);
    dbUrl.setPath(QLatin1Char('/') + m_pgDatabase);
    m_config.databaseUrl = dbUrl.toString();
    return true;
}

void TestService::dropPostgresDatabase()
{
    if (m_pgDatabase.isEmpty())
        return;
    const QString conn = QStringLiteral("qv-admin-drop-") + m_pgDatabase;
    {
        QSqlDatabase db = adminConnection(QUrl(qEnvironmentVariable("QUORVIX_TEST_PG_URL")), conn);
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        if (db.open())
            QSqlQuery(db).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_pgDatabase));
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    m_pgDatabase.clear();
}

bool TestService::start(QString* error)
{
    if (!m_dir.isValid()) {
        if (error)
            *error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    if (m_backend == QLatin1String("postgres") && m_pgDatabase.isEmpty() && !createPostgresDatabase(error))
        return false;
    // Each start builds a new Service from the same configuration, so the routes in m_registrars
    // are added again before it starts. After a failure m_service is null and baseUrl() gives an
    // empty string.
    m_service = std::make_unique<server::Service>(m_config);
    for (const auto& registrar : m_registrars)
        m_service->addRoutes(registrar);
    if (!m_service->start(error)) {
        m_service.reset();
        return false;
    }
    return true;
}

void TestService::stop()
{
    if (m_service) {
        m_service->stop();
        m_service.reset();
    }
}

void TestService::flushMail()
{
    if (m_service)
        m_service->flushMail();
}

// Opens a separate handle on the data the service uses, so a test can read or change it directly.
// The result is null after a failure, with a warning.
std::unique_ptr<server::db::Database> TestService::openDatabase()
{
    QString error;
    auto db = server::db::Database::open({m_config.dataDir, m_config.databaseUrl}, &error);
    if (!db)
        qWarning("cannot open the test database: %s", qPrintable(error));
    return db;
}

void TestService::forgetRateLimits()
{
    if (auto db = openDatabase())
        server::db::Sql(*db).exec(QStringLiteral("DELETE FROM rate_limits"));
}

QString TestService::baseUrl() const
{
    return m_service ? m_service->baseUrl() : QString();
}

ServiceProcess::ServiceProcess() = default;

ServiceProcess::~ServiceProcess() { stop(); }

bool ServiceProcess::start(const QStringList& extraArgs, QString* error)
{
    m_process = new QProcess;
    m_process->setProgram(QStringLiteral(QUORVIX_SERVER_BINARY));
    m_process->setArguments(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                        QStringLiteral("--data-dir"), m_dir.path()}
                            + extraArgs);
    // Separate channels keep error output out of the text searched for the address.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVIX_ALLOW_LOOPBACK_PROVIDERS"), QStringLiteral("1")); // fakes on 127.0.0.1
    m_process->setProcessEnvironment(env);
    m_process->start();
    QDeadlineTimer deadline(15000);
    QByteArray out;
    // Output may come in pieces, so it is collected until the address line is complete. The loop
    // ends early if the process exits, and otherwise after 15 s.
    while (!deadline.hasExpired() && m_process->state() != QProcess::NotRunning) {
        m_process->waitForReadyRead(100);
        out += m_process->readAllStandardOutput();
        const int at = out.indexOf("listening on ");
        if (at >= 0 && out.indexOf('\n', at) > at) {
            // 13 is the length of "listening on ". For "listening on X" with its line end at 14
            // and `at` 0, the length is 14 - 0 - 13 = 1, which gives "X". Waiting for the line end
            // avoids taking half an address.
            m_baseUrl = QString::fromUtf8(out.mid(at + 13, out.indexOf('\n', at) - at - 13)).trimmed();
            return true;
        }
    }
    // The error text is read before stop(), which deletes the process object.
    if (error)
        *error = QStringLiteral("quorvix-server did not start: ")
            + QString::fromUtf8(out + m_process->readAllStandardError());
    stop();
    return false;
}

// Asks the process to end, and kills it if it is still running after 10 s. The remaining error
// output and the exit status are taken before the object is deleted. A second call, such as the
// destructor's, finds a null pointer and does nothing.
void ServiceProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_stderr += QString::fromUtf8(m_process->readAllStandardError());
    m_exitCode = m_process->exitCode();
    m_exitedNormally = m_process->exitStatus() == QProcess::NormalExit;
    delete m_process;
    m_process = nullptr;
}

} // namespace qv::test
