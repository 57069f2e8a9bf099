#include "db/Database.h"

#include "db/Migrations.h"
#include "files/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>
#include <unordered_map>

namespace qv::server::db {

namespace {

// Connections are filed by serial and not by address, so a new Database at the address of a
// destroyed one cannot pick up its old connection.
std::atomic<quint64> g_databaseSerial{0};
std::atomic<quint64> g_threadSerial{0};

// A statement kept prepared, with the names of its result columns once a run has given them (they
// stay the same for the statement's life: the schema does not change while the service runs, and
// PostgreSQL refuses a kept statement whose result columns would change).
struct Kept {
    QSqlQuery query;
    QStringList columns;
};
// Prepared statements of one connection by their text, reused while the connection stays open.
using StatementCache = std::unordered_map<QString, Kept>;

// The connections this thread opened, closed when the thread ends.
struct ThreadConnections {
    quint64 thread = ++g_threadSerial;
    std::map<quint64, QString> names; // database serial → connection name
    std::map<quint64, StatementCache> statements; // database serial → its prepared statements
    ~ThreadConnections()
    {
        statements.clear(); // queries go before their connections
        for (const auto& [serial, name] : names) {
            // The handle is a temporary that is gone by the next line, as removeDatabase() wants
            // no handle left in use. The false keeps Qt from opening a closed connection just to
            // close it.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
};

// Qt allows a connection to be used only in the thread that created it, hence one set per thread.
ThreadConnections& threadConnections()
{
    thread_local ThreadConnections conns;
    return conns;
}

[[noreturn]] void fail(const QSqlError& e, const QString& statement)
{
    // The statement goes to the log with the driver's text; parameters never do.
    throw DbError(e.text() + QStringLiteral(" [") + statement.simplified().left(200) + QLatin1Char(']'), e.nativeErrorCode());
}

} // namespace

DbError::DbError(const QString& text, QString nativeCode)
    : std::runtime_error(text.toStdString())
    , m_code(std::move(nativeCode))
{
}

bool DbError::isUniqueViolation() const
{
    // PostgreSQL: SQLSTATE 23505; SQLite: SQLITE_CONSTRAINT_UNIQUE (2067) / SQLITE_CONSTRAINT (19).
    return m_code == QLatin1String("23505") || m_code == QLatin1String("2067") || m_code == QLatin1String("1555")
        || (m_code == QLatin1String("19") && QString::fromUtf8(what()).contains(QLatin1String("UNIQUE")));
}

std::unique_ptr<Database> Database::open(const Location& where, QString* error)
{
    std::unique_ptr<Database> db(new Database);
    db->m_where = where;
    db->m_serial = ++g_databaseSerial;
    const QString url = where.databaseUrl.trimmed();
    if (!url.isEmpty()) {
        const QString scheme = QUrl(url).scheme();
        if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")) {
            if (error)
                *error = QStringLiteral("unsupported database URL (expected postgresql://…)");
            return nullptr;
        }
        db->m_dialect = Dialect::Postgres;
    } else {
        if (where.dataDir.isEmpty() || !files::makePrivateFolder(where.dataDir) || privateDatabaseFile(where.dataDir).isEmpty()) {
            if (error)
                *error = QStringLiteral("cannot use the data folder \"%1\"").arg(where.dataDir);
            return nullptr;
        }
        db->m_dialect = Dialect::Sqlite;
        // Before the library's first use: its allocation statistics take one process-wide lock on
        // every allocation, which the worker threads then queue on. (Refused, harmlessly, when the
        // library is in use already.)
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    }
    try {
        migrate(*db);
    } catch (const std::exception& e) {
        if (error)
            *error = QStringLiteral("database: %1").arg(QString::fromUtf8(e.what()));
        db->releaseThreadConnection();
        return nullptr;
    }
    return db;
}

// Reaches only the connection of the thread that destroys the object; those of other threads close
// when their threads end.
Database::~Database() { releaseThreadConnection(); }

// For example qv-db1-t3, unique for each pair of Database and thread, as Qt keeps connection names
// for the whole process.
QString Database::connectionName() const
{
    return QStringLiteral("qv-db%1-t%2").arg(m_serial).arg(threadConnections().thread);
}

bool Database::configure(QSqlDatabase& db, QString* error) const
{
    if (m_dialect == Dialect::Sqlite) {
        db.setDatabaseName(privateDatabaseFile(m_where.dataDir));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open()) {
            *error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        // The write-ahead log is checkpointed every 1000 pages and cut back to 8 MiB once reset.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON",
                                   "PRAGMA wal_autocheckpoint=1000", "PRAGMA journal_size_limit=8388608"}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                *error = q.lastError().text();
                return false;
            }
        }
        return true;
    }
    const QUrl url(m_where.databaseUrl.trimmed());
    const QUrlQuery query(url);
    // "?host=/run/postgresql", as libpq writes it: the folder of a local server's Unix socket, which
    // spares each round trip the loopback TCP stack.
    const QString socketFolder = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (socketFolder.startsWith(QLatin1Char('/')) && !socketFolder.contains(QLatin1Char(';')))
        db.setHostName(socketFolder);
    else
        db.setHostName(url.host().isEmpty() ? QStringLiteral("127.0.0.1") : url.host());
    db.setPort(url.port(5432));
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    db.setDatabaseName(url.path().mid(1).isEmpty() ? QStringLiteral("quorvix") : url.path(QUrl::FullyDecoded).mid(1));
    QStringList options;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        static const QStringList passed{QStringLiteral("sslmode"), QStringLiteral("sslrootcert"), QStringLiteral("sslcert"),
                                        QStringLiteral("sslkey"), QStringLiteral("connect_timeout"), QStringLiteral("application_name")};
        if (passed.contains(key) && !value.contains(QLatin1Char(';')))
            options << key + QLatin1Char('=') + value;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    return true;
}

// Returns the open connection of the calling thread, reopens it if it was closed, or creates it on
// first use.
QSqlDatabase Database::connection()
{
    auto& conns = threadConnections();
    auto it = conns.names.find(m_serial);
    if (it != conns.names.end()) {
        QSqlDatabase db = QSqlDatabase::database(it->second, false);
        if (db.isOpen())
            return db;
        // A dropped PostgreSQL connection is opened again below; its prepared statements are gone.
        conns.statements.erase(m_serial);
        db.close();
        if (!db.open())
            throw DbError(db.lastError().text(), db.lastError().nativeErrorCode());
        return db;
    }
    const QString name = connectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_dialect == Dialect::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    QString error;
    if (!configure(db, &error)) {
        // The handle has to let go of the connection before removeDatabase(), which otherwise
        // finds it still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw DbError(QStringLiteral("cannot open the database: ") + error, {});
    }
    // Entered only after a successful opening, so a failed attempt leaves nothing behind and the
    // next call starts afresh.
    conns.names.emplace(m_serial, name);
    return db;
}

// Does nothing when this thread has no connection, so a second call is harmless.
void Database::releaseThreadConnection()
{
    auto& conns = threadConnections();
    auto it = conns.names.find(m_serial);
    if (it == conns.names.end())
        return;
    // A copy, because erasing the entry destroys the original text. The prepared queries then go
    // before the connection they belong to.
    const QString name = it->second;
    conns.names.erase(it);
    conns.statements.erase(m_serial);
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

// MAX over an empty table still gives one row, with NULL in it, which reads as version 0.
int Database::schemaVersion()
{
    Sql sql(*this);
    const auto row = sql.one(QStringLiteral("SELECT MAX(version) AS v FROM schema_version"));
    return row ? row->value(QStringLiteral("v")).toInt() : 0;
}

Sql::Sql(Database& db)
    : m_db(db)
    , m_conn(db.connection())
{
}

QSqlQuery Sql::checkOut(const QString& statement, const QVariantList& params, QStringList* columns)
{
    if (params.isEmpty())
        return exec(statement, params);
    StatementCache& cache = threadConnections().statements[m_db.serial()];
    auto taken = [&]() -> QSqlQuery {
        // Taken out while in use, so the same statement run again before this one is consumed
        // prepares a copy of its own.
        if (auto it = cache.find(statement); it != cache.end()) {
            QSqlQuery cached = std::move(it->second.query);
            if (columns)
                *columns = std::move(it->second.columns);
            cache.erase(it);
            return cached;
        }
        QSqlQuery fresh(m_conn);
        fresh.setForwardOnly(true);
        if (!fresh.prepare(statement))
            fail(fresh.lastError(), statement);
        return fresh;
    };
    QSqlQuery q = taken();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec())
        fail(q.lastError(), statement); // a failed statement is not kept
    return q;
}

void Sql::checkIn(const QString& statement, QSqlQuery&& q, QStringList columns)
{
    q.finish();
    // Only on this thread's own open connection (it may have been released meanwhile).
    auto& conns = threadConnections();
    if (!conns.names.contains(m_db.serial()))
        return;
    conns.statements[m_db.serial()].try_emplace(statement, Kept{std::move(q), std::move(columns)});
}

QSqlQuery Sql::exec(const QString& statement, const QVariantList& params)
{
    QSqlQuery q(m_conn);
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        // Statements without values run directly (PostgreSQL cannot prepare BEGIN, DDL and the like).
        if (!q.exec(statement))
            fail(q.lastError(), statement);
        return q;
    }
    if (!q.prepare(statement))
        fail(q.lastError(), statement);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec())
        fail(q.lastError(), statement);
    return q;
}

namespace {
// SQLite runs its automatic WAL checkpoint only when a statement steps to its end: a write with
// RETURNING that is reset after its first row commits without ever checkpointing.
void finishWrite(const QString& statement, QSqlQuery& q)
{
    // A SELECT has no write to complete, so its remaining rows need not be read. Other statements,
    // also those that begin with WITH, are stepped to the end.
    if (statement.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        return;
    while (q.next()) {
    }
}

// The result's column names, taken from the driver when not known yet (building the record is
// the dearest part of reading a short row).
const QStringList& columnNames(const QSqlQuery& q, QStringList& columns)
{
    if (columns.isEmpty()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            columns << rec.fieldName(i);
    }
    return columns;
}

Row rowOf(const QSqlQuery& q, QStringList& columns)
{
    Row row;
    const QStringList& names = columnNames(q, columns);
    for (int i = 0; i < names.size(); ++i)
        row.insert(names[i], q.value(i));
    return row;
}
} // namespace

std::optional<Row> Sql::one(const QString& statement, const QVariantList& params)
{
    QStringList columns;
    QSqlQuery q = checkOut(statement, params, &columns);
    std::optional<Row> row;
    if (q.next())
        row = rowOf(q, columns);
    finishWrite(statement, q);
    checkIn(statement, std::move(q), std::move(columns));
    return row;
}

namespace {

// The connection's own SQLite handle (the Qt driver is built on the system library), or null.
sqlite3* sqliteHandle(const QSqlDatabase& conn)
{
    const QVariant v = conn.driver()->handle();
    return v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
}

bool bindSqlite(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, i) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, i, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text(st, i, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return false;
    }
}

} // namespace

void Sql::eachText(const QString& statement, const QVariantList& params, const std::function<void(QByteArrayView)>& each)
{
    if (sqlite3* h = m_db.dialect() == Dialect::Sqlite ? sqliteHandle(m_conn) : nullptr) {
        // Straight from the library: the driver would copy every value into a QVariant first.
        const QByteArray sql = statement.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK) {
            const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(st, sqlite3_finalize);
            bool bound = true;
            for (int i = 0; i < params.size() && bound; ++i)
                bound = bindSqlite(st, i + 1, params.at(i));
            if (bound) {
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    const void* bytes = sqlite3_column_blob(st, 0);
                    each(QByteArrayView(static_cast<const char*>(bytes), sqlite3_column_bytes(st, 0)));
                }
                if (rc != SQLITE_DONE)
                    throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" [") + statement.simplified().left(200) + QLatin1Char(']'),
                                  QString::number(sqlite3_extended_errcode(h)));
                return;
            }
        }
        // A statement or parameter the library path does not take: the driver's path below.
    }
    QSqlQuery q = checkOut(statement, params);
    while (q.next()) {
        const QVariant v = q.value(0);
        each(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
    }
    checkIn(statement, std::move(q));
}

std::vector<Row> Sql::all(const QString& statement, const QVariantList& params)
{
    QStringList columns;
    QSqlQuery q = checkOut(statement, params, &columns);
    std::vector<Row> rows;
    while (q.next())
        rows.push_back(rowOf(q, columns));
    checkIn(statement, std::move(q), std::move(columns));
    return rows;
}

// The statement must return the id as its first column. When no row comes back, as with a conflict
// that does nothing, it throws.
qint64 Sql::insert(const QString& statement, const QVariantList& params)
{
    QSqlQuery q = checkOut(statement, params);
    if (!q.next())
        throw DbError(QStringLiteral("INSERT returned no id"), {});
    const qint64 id = q.value(0).toLongLong();
    finishWrite(statement, q);
    checkIn(statement, std::move(q));
    return id;
}

int Sql::change(const QString& statement, const QVariantList& params)
{
    QSqlQuery q = checkOut(statement, params);
    // Read while the query is still here, since checkIn() finishes it and moves it away.
    const int n = q.numRowsAffected();
    checkIn(statement, std::move(q));
    return n;
}

Transaction::Transaction(Sql& sql, Flush flush)
    : m_sql(sql)
{
    const bool sqlite = m_sql.dialect() == Dialect::Sqlite;
    // This has to precede BEGIN, because SQLite does not allow the synchronous level to change
    // inside a transaction.
    if (sqlite && flush == Flush::Deferred) {
        // A per-connection setting, so it is put back when the transaction ends.
        m_sql.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        m_deferredSqlite = true;
    }
    try {
        // IMMEDIATE takes SQLite's write lock at the start, so waiting for another writer happens
        // here and not halfway, when a read would have to turn into a write.
        m_sql.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        // SET LOCAL works only inside the transaction and lapses with it, so PostgreSQL needs
        // nothing put back.
        if (!sqlite && flush == Flush::Deferred)
            m_sql.exec(QStringLiteral("SET LOCAL synchronous_commit = off"));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the setting is
        // put back here.
        restoreFlush();
        throw;
    }
}

Transaction::~Transaction()
{
    // Without a successful commit() the work is undone, also when an exception leaves the scope.
    if (m_open) {
        try {
            m_sql.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // The connection is gone; the server rolled back for us.
        }
    }
    // Comes after the rollback, as the level can change only once the transaction has ended.
    restoreFlush();
}

namespace {
thread_local CommitHook* t_commitHook = nullptr;
}

CommitHook::CommitHook(std::function<void(Sql&)> work)
    : m_work(std::move(work))
    , m_previous(t_commitHook)
{
    t_commitHook = this;
}

CommitHook::~CommitHook() { t_commitHook = m_previous; }

void Transaction::commit()
{
    CommitHook* hook = t_commitHook && !t_commitHook->m_ran && !t_commitHook->m_cancelled ? t_commitHook : nullptr;
    if (hook)
        hook->m_work(m_sql); // a failure leaves the transaction open: it rolls back
    m_sql.exec(QStringLiteral("COMMIT"));
    m_open = false;
    if (hook)
        hook->m_ran = true;
}

void Transaction::restoreFlush()
{
    if (!m_deferredSqlite)
        return;
    // Cleared first, so a second call does nothing. After a commit the lower level stays in force
    // until the Transaction object is destroyed.
    m_deferredSqlite = false;
    try {
        m_sql.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const DbError&) {
        // Only a broken connection fails here, and it fails every later statement as well.
    }
}

QString privateDatabaseFile(const QString& dataDir)
{
    const QString file = QDir(dataDir).filePath(QStringLiteral("quorvix.sqlite"));
    return files::createPrivateFile(file) ? file : QString();
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QVariant isoTime(const QVariant& ms)
{
    if (ms.isNull() || !ms.isValid())
        return {};
    const qint64 t = ms.toLongLong();
    // Years 1970–9999 are written here (QDateTime's formatting is slow for how often records carry
    // instants); others as QDateTime writes them.
    constexpr qint64 kYear10000 = 253402300800000;
    if (t < 0 || t >= kYear10000)
        return QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODateWithMs);
    const qint64 dayMs = 86400000;
    const qint64 days = t / dayMs;
    qint64 rest = t % dayMs;
    // The civil date of a day count (H. Hinnant's days_from_civil, inverted).
    const qint64 z = days + 719468;
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    const int milli = static_cast<int>(rest % 1000);
    rest /= 1000;
    char text[25];
    auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    text[10] = 'T';
    put(11, static_cast<int>(rest / 3600), 2);
    text[13] = ':';
    put(14, static_cast<int>(rest / 60 % 60), 2);
    text[16] = ':';
    put(17, static_cast<int>(rest % 60), 2);
    text[19] = '.';
    put(20, milli, 3);
    text[23] = 'Z';
    return QString::fromLatin1(text, 24);
}

} // namespace qv::server::db
