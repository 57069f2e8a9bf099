#pragma once
#include <QString>

#include <memory>

namespace qv {

namespace modules {
class LocalBackend;
}

// The service run inside the desktop program when no service address is configured:
// 127.0.0.1 on a free port, its SQLite file in the per-user data folder. Its code is a module
// (quorvix-local.so), loaded by the first start(); start() may run on any thread.
class LocalService {
public:
    LocalService();
    ~LocalService();

    // `port` 0 takes a free one.
    bool start(const QString& dataDir, QString* error, int port = 0);
    void stop();
    QString baseUrl() const;
    QString databaseFile() const;

    // Puts a backup in place of the current data: the current data is first saved as a backup in
    // the data folder (its path in `keptAside`), then the service stops, takes the backup's file and
    // starts again at the same address. When that fails, the data as it was is put back. The session
    // of `sessionToken` is kept when the restored data holds its account (`sessionKept`).
    bool restore(const QString& backupFile, QString* keptAside, QString* error, const QString& sessionToken = {}, bool* sessionKept = nullptr);

    static QString defaultDataDir();
    // The service running in this program; null when the program works with a remote service.
    static LocalService* running();

private:
    std::unique_ptr<modules::LocalBackend> m_backend;
};

} // namespace qv
