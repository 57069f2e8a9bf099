#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qv::server::db {

enum class Dialect { Sqlite, Postgres };

// A failed statement. what() carries the driver's text for the log; it never reaches a client.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, QString nativeCode);
    bool isUniqueViolation() const;
    const QString& nativeCode() const { return m_code; }

private:
    QString m_code;
};

// Where the data lives: a SQLite file in a folder, or a PostgreSQL URL.
struct Location {
    QString dataDir;
    QString databaseUrl; // postgresql://user:pass@host:port/db[?sslmode=...][&host=/socket/folder]
};

// One database, reached through one Qt SQL connection per thread (Qt SQL connections must stay on
// the thread that opened them). A thread's connection is opened on first use and closed when the
// thread ends, or by releaseThreadConnection().
class Database {
public:
    // Opens the database and applies pending migrations.
    static std::unique_ptr<Database> open(const Location& where, QString* error);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return m_dialect; }
    // This thread's connection; throws DbError when it cannot be opened.
    QSqlDatabase connection();
    void releaseThreadConnection();
    int schemaVersion();
    quint64 serial() const { return m_serial; }

private:
    Database() = default;
    QString connectionName() const;
    bool configure(QSqlDatabase& db, QString* error) const;

    Dialect m_dialect = Dialect::Sqlite;
    Location m_where;
    quint64 m_serial = 0;
};

using Row = QVariantMap; // column name (as written in the SELECT) → value

// Parameterised statements on this thread's connection. Placeholders are "?" in both dialects.
// one(), all(), insert() and change() keep their prepared statements for the connection's life;
// exec() prepares afresh, as its query may be held by the caller.
class Sql {
public:
    explicit Sql(Database& db);

    Dialect dialect() const { return m_db.dialect(); }
    Database& database() const { return m_db; }
    QSqlQuery exec(const QString& statement, const QVariantList& params = {});
    std::optional<Row> one(const QString& statement, const QVariantList& params = {});
    std::vector<Row> all(const QString& statement, const QVariantList& params = {});
    // Hands each row's first column, a stored text, to `each` as UTF-8 bytes, without building a
    // Row per record: for long lists. On SQLite the bytes are the stored ones, read in place; they
    // are valid during the call only.
    void eachText(const QString& statement, const QVariantList& params, const std::function<void(QByteArrayView)>& each);
    // Runs an INSERT … RETURNING id and gives the new id.
    qint64 insert(const QString& statement, const QVariantList& params = {});
    // Rows changed by an UPDATE or DELETE.
    int change(const QString& statement, const QVariantList& params = {});

private:
    // `columns` receives the result's column names when the kept statement knows them already.
    QSqlQuery checkOut(const QString& statement, const QVariantList& params, QStringList* columns = nullptr);
    void checkIn(const QString& statement, QSqlQuery&& q, QStringList columns = {});

    Database& m_db;
    QSqlDatabase m_conn;
};

// How a commit reaches the disk. Deferred commits skip their own flush (SQLite: synchronous=NORMAL
// for the transaction; PostgreSQL: synchronous_commit off): they are never torn, and the next flushed
// commit of the database makes them durable too, since the log is flushed in order. For bulk writes
// whose last request is an ordinary one.
enum class Flush { OnCommit, Deferred };

// A write transaction; rolled back unless commit() is called. On SQLite it takes the write lock at
// once (BEGIN IMMEDIATE) so that concurrent writers wait instead of failing half-way.
class Transaction {
public:
    explicit Transaction(Sql& sql, Flush flush = Flush::OnCommit);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    void restoreFlush();

    Sql& m_sql;
    bool m_open = true;
    bool m_deferredSqlite = false;
};

// Work that goes into the next transaction this thread commits, run just before its COMMIT and
// rolled back with it (a request's idempotency key is written with the request's own write). Lives
// for a scope; runs at most once.
class CommitHook {
public:
    explicit CommitHook(std::function<void(Sql&)> work);
    ~CommitHook();
    CommitHook(const CommitHook&) = delete;
    CommitHook& operator=(const CommitHook&) = delete;
    // True once a transaction that ran it has committed.
    bool ran() const { return m_ran; }
    // Keeps it from running (its work was done another way).
    void cancel() { m_cancelled = true; }

private:
    friend class Transaction;
    std::function<void(Sql&)> m_work;
    CommitHook* m_previous = nullptr;
    bool m_ran = false;
    bool m_cancelled = false;
};

// The SQLite file of a data folder; created empty for the owner only (0600) when missing, so that
// the database and its -wal and -shm files (which SQLite gives the same rights) are never readable
// by others.
QString privateDatabaseFile(const QString& dataDir);

// Milliseconds since the epoch (UTC); instants are stored this way in both dialects.
qint64 nowMs();
// An instant as ISO-8601 UTC text ("2026-04-20T10:15:30.123Z"); null when ms is null.
QVariant isoTime(const QVariant& ms);

} // namespace qv::server::db
