/*
 * Keeps the session token in a private file and decides at opening time whether the keychain or
 * that file serves as the store. Both choices reach the caller as a TokenStore through the same
 * callback.
 */
#include "service/TokenStore.h"

#include "app/Modules.h"
#include "files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

#include <cstdio>

namespace qv {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

// --- File -----------------------------------------------------------------------------------

FileTokenStore::FileTokenStore(QString filePath)
    : m_path(std::move(filePath))
{
}

QString FileTokenStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + key();
}

QString FileTokenStore::readToken() const
{
    QFile f(m_path);
    // A file that is missing or cannot be opened reads the same as no token.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

void FileTokenStore::storeToken(const QString& token)
{
    if (token.isEmpty()) {
        clearToken();
        return;
    }
    files::makePrivateFolder(QFileInfo(m_path).absolutePath());
    // Written beside the target with owner-only rights from creation, then renamed over it, so the
    // token is never readable by others and never half-written.
    const QString tmp = m_path + QStringLiteral(".tmp");
    // A leftover temporary file would keep its old rights, since the rights given to open() apply
    // only to a file it creates.
    QFile::remove(tmp);
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        return;
    f.setPermissions(kOwnerOnly);
    f.write(token.toUtf8());
    // Flushing brings out write errors such as a full disk before the rename, so the previous
    // token survives them.
    if (!f.flush()) {
        f.close();
        QFile::remove(tmp);
        return;
    }
    f.close();
    // std::rename() replaces an existing target on POSIX systems, whereas QFile::rename() refuses
    // to.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_path).constData()) != 0)
        QFile::remove(tmp);
}

void FileTokenStore::clearToken() { QFile::remove(m_path); }

void openTokenStoreAsync(QObject* context, std::function<void(std::unique_ptr<TokenStore>)> done)
{
    QString error;
    const modules::Keychain* keychain = modules::keychain(&error);
    if (!keychain) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // On this path `done` runs before the function returns, so the caller must be ready for
        // it.
        done(std::make_unique<FileTokenStore>(FileTokenStore::defaultPath()));
        return;
    }
    keychain->open(context, [done = std::move(done)](std::unique_ptr<TokenStore> store) {
        if (store)
            done(std::move(store));
        else
            done(std::make_unique<FileTokenStore>(FileTokenStore::defaultPath()));
    });
}

} // namespace qv
