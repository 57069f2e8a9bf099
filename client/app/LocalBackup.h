#pragma once
#include <QDateTime>
#include <QString>

// Copies of the local service's SQLite database. A backup is a consistent snapshot taken while the
// service runs (VACUUM INTO reads one transaction's view, WAL included), stamped with the time it
// was made. Each function opens its own connection, so any thread may call it.
namespace qv::backup {

// Writes a backup of `databaseFile` to `target`, replacing it only once the copy is complete.
// Returns the error text, empty on success.
QString writeBackup(const QString& databaseFile, const QString& target, const QDateTime& madeAt = QDateTime::currentDateTime());

struct BackupInfo {
    QDateTime madeAt; // the stamp of the copy, else the file's time (a copy of the database made by hand)
    QString error;    // why the file cannot be restored; empty when it can
};

// Checks that `file` is an intact database of this program and reads when it was made.
BackupInfo inspectBackup(const QString& file);

// Puts the backup in place of `databaseFile` (and its WAL files). The service must be stopped.
// Returns the error text, empty on success.
QString installBackup(const QString& backupFile, const QString& databaseFile);

// Keeps a signed-in session across a restore: copies the session stored under `tokenHash` in
// `fromDatabase` (the data before the restore) into `toDatabase` (the restored data, its service
// stopped) when that holds the very same account, active: same id, e-mail, phone and registration
// time. True when the session was copied.
bool carrySession(const QString& fromDatabase, const QString& toDatabase, const QString& tokenHash);

} // namespace qv::backup
