/*
 * Makes, checks and installs copies of an SQLite database, and carries one session from one
 * database to another. writeBackup and installBackup both prepare a ".part" file beside the
 * destination and rename it into place as the last step, so a failure while preparing leaves the
 * destination file as it was. The stamp table backup_copy links the functions: writeBackup adds
 * it, inspectBackup reads it and installBackup drops it. Each function reaches SQLite through
 * Connection, whose scope decides when a file is closed.
 */
#include "app/LocalServiceModule.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace qv::backup::sqlite {

namespace {

const QString kNotABackup = QStringLiteral("This file is not a Quorvix backup.");

// A connection of its own for the length of one call; removed when it goes out of scope.
class Connection {
public:
    explicit Connection(const QString& file, bool readOnly = false)
    {
        static QAtomicInteger<quint64> serial;
        // Qt keeps connections by name in one list for the whole program, and adding a name again
        // replaces the earlier connection. The atomic counter keeps calls on different threads
        // apart.
        m_name = QStringLiteral("qv-backup-%1").arg(serial.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        m_open = db.open();
    }
    ~Connection()
    {
        // The connection is looked up by name without opening it. No QSqlDatabase is held as a
        // member, because removeDatabase expects that no copy is still in use.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return QSqlDatabase::database(m_name, false).lastError().text(); }

    // Runs the statement; false (with `error` set) when it fails.
    bool run(const QString& statement, const QVariantList& values = {}, QSqlQuery* result = nullptr, QString* error = nullptr)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        bool ok = q.prepare(statement);
        for (const QVariant& v : values)
            q.addBindValue(v);
        // After a failed prepare the statement is not executed, and the error text is that of the
        // prepare.
        ok = ok && q.exec();
        if (!ok && error)
            *error = q.lastError().text();
        if (ok && result)
            *result = std::move(q);
        return ok;
    }

private:
    QString m_name;
    bool m_open = false;
};

bool replaceFile(const QString& from, const QString& to)
{
    // Unlike QFile::rename, the POSIX rename replaces an existing file, in one step. Both paths
    // must be on the same file system, which the ".part" name beside the destination ensures.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString writeBackup(const QString& databaseFile, const QString& target, const QDateTime& madeAt)
{
    const QString part = target + QStringLiteral(".part");
    // VACUUM INTO refuses a target file that already has content, so a leftover from an
    // interrupted run must go first.
    QFile::remove(part);
    QString error;
    {
        Connection live(databaseFile);
        if (!live.isOpen() || !live.run(QStringLiteral("VACUUM INTO ?"), {part}, nullptr, &error)) {
            QFile::remove(part);
            // A failed open never reaches run and leaves `error` empty, so the connection's own
            // error is used then.
            return QStringLiteral("The backup could not be written: %1").arg(live.isOpen() ? error : live.error());
        }
    }
    {
        // The stamp goes into the copy, not the live database. The block ends before the rename,
        // so the connection is closed by then.
        Connection copy(part);
        if (!copy.isOpen() || !copy.run(QStringLiteral("CREATE TABLE backup_copy (made_at BIGINT NOT NULL)"), {}, nullptr, &error)
            || !copy.run(QStringLiteral("INSERT INTO backup_copy (made_at) VALUES (?)"), {madeAt.toMSecsSinceEpoch()}, nullptr, &error)) {
            QFile::remove(part);
            return QStringLiteral("The backup could not be written: %1").arg(copy.isOpen() ? error : copy.error());
        }
    }
    if (!replaceFile(part, target)) {
        QFile::remove(part);
        return QStringLiteral("The backup could not be saved as %1.").arg(target);
    }
    return {};
}

BackupInfo inspectBackup(const QString& file)
{
    BackupInfo info;
    const QFileInfo fileInfo(file);
    if (!fileInfo.isFile()) {
        info.error = QStringLiteral("The file %1 was not found.").arg(file);
        return info;
    }
    Connection db(file, true);
    // Declared after the connection, the queries are destroyed before it, as its removal requires.
    QSqlQuery q;
    // SQLite can open a file of another kind without complaint and fail only at the first
    // statement, so a failing check means the wrong sort of file.
    if (!db.isOpen() || !db.run(QStringLiteral("PRAGMA quick_check"), {}, &q) || !q.next()) {
        info.error = kNotABackup;
        return info;
    }
    // An intact database gives the single row "ok"; otherwise the rows describe the damage.
    if (q.value(0).toString() != QLatin1String("ok")) {
        info.error = QStringLiteral("This backup is damaged and cannot be restored.");
        return info;
    }
    QSqlQuery tables;
    int known = 0;
    bool stamped = false;
    if (db.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('schema_version', 'users', 'backup_copy')"), {}, &tables)) {
        while (tables.next()) {
            if (tables.value(0).toString() == QLatin1String("backup_copy"))
                stamped = true;
            else
                ++known;
        }
    }
    // Only schema_version and users are counted. A file with both gives 2 with or without the
    // stamp; one with users and backup_copy gives 1 and is refused, as is a failed query, which
    // leaves 0.
    if (known != 2) {
        info.error = kNotABackup;
        return info;
    }
    QSqlQuery stamp;
    // MAX over an empty table still returns one row, holding null, so the null test is what sends
    // that case to the file's time.
    if (stamped && db.run(QStringLiteral("SELECT MAX(made_at) FROM backup_copy"), {}, &stamp) && stamp.next() && !stamp.value(0).isNull())
        info.madeAt = QDateTime::fromMSecsSinceEpoch(stamp.value(0).toLongLong());
    else
        info.madeAt = fileInfo.lastModified();
    return info;
}

QString installBackup(const QString& backupFile, const QString& databaseFile)
{
    const QString part = databaseFile + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(backupFile, part))
        return QStringLiteral("The backup could not be copied into the data folder.");
    // QFile::copy carries the source's permissions over, and a read-only backup would make the
    // DROP below fail.
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    {
        Connection copy(part);
        QString error;
        // IF EXISTS accepts a copy made without a stamp. The table must not stay in the data, or
        // the CREATE TABLE of the next writeBackup would fail.
        if (!copy.isOpen() || !copy.run(QStringLiteral("DROP TABLE IF EXISTS backup_copy"), {}, nullptr, &error)) {
            QFile::remove(part);
            return QStringLiteral("The backup could not be prepared: %1").arg(copy.isOpen() ? error : copy.error());
        }
    }
    // The old database's write-ahead log belongs to it alone: left beside the new file, it would be replayed into it.
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(databaseFile + QLatin1String(suffix));
    if (!replaceFile(part, databaseFile)) {
        QFile::remove(part);
        return QStringLiteral("The backup could not be put in place of the current data.");
    }
    return {};
}

bool carrySession(const QString& fromDatabase, const QString& toDatabase, const QString& tokenHash)
{
    QSqlQuery session;
    {
        Connection before(fromDatabase, true);
        // Expired sessions and those without a user row are left out, so nothing is carried for
        // them.
        if (!before.isOpen()
            || !before.run(QStringLiteral("SELECT s.user_id, s.created_at, s.expires_at, COALESCE(u.email_norm, ''), COALESCE(u.phone_norm, ''), "
                                          "u.created_at FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.token_hash = ? AND s.expires_at > ?"),
                           {tokenHash, QDateTime::currentMSecsSinceEpoch()}, &session)
            || !session.next())
            return false;
    }
    const QVariantList values{session.value(0), session.value(1), session.value(2)};
    Connection after(toDatabase);
    QSqlQuery same;
    // In SQL null never equals null, so both queries turn a missing e-mail or phone into ''. An
    // account without a phone on both sides then matches as '' = ''.
    if (!after.isOpen()
        || !after.run(QStringLiteral("SELECT id FROM users WHERE id = ? AND is_active = 1 AND COALESCE(email_norm, '') = ? "
                                     "AND COALESCE(phone_norm, '') = ? AND created_at = ?"),
                      {session.value(0), session.value(3), session.value(4), session.value(5)}, &same)
        || !same.next())
        return false;
    // The original creation and expiry times are kept, so a restore does not lengthen the session.
    return after.run(QStringLiteral("INSERT OR REPLACE INTO sessions (token_hash, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"),
                     QVariantList{tokenHash} + values);
}

} // namespace qv::backup::sqlite
