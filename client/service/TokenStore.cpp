#include "service/TokenStore.h"

#include "files/PrivateFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

#include <cstdio>

namespace qv {

namespace {

QString keychainService() { return QCoreApplication::organizationDomain() + QStringLiteral(".quorvix"); }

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
    QFile::remove(tmp);
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        return;
    f.setPermissions(kOwnerOnly);
    f.write(token.toUtf8());
    if (!f.flush()) {
        f.close();
        QFile::remove(tmp);
        return;
    }
    f.close();
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_path).constData()) != 0)
        QFile::remove(tmp);
}

void FileTokenStore::clearToken() { QFile::remove(m_path); }

// --- Keychain -----------------------------------------------------------------------------

KeychainTokenStore::~KeychainTokenStore()
{
    // Let writes started just before exit reach the keychain.
    QDeadlineTimer deadline(3000);
    while (m_pending > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace {
constexpr int kKeychainWaitMs = 4000;
} // namespace

void KeychainTokenStore::openAsync(QObject* context, std::function<void(std::unique_ptr<KeychainTokenStore>)> done)
{
    auto* job = new QKeychain::ReadPasswordJob(keychainService());
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key());
    // Whichever comes first, the answer or the time limit, settles it; the job goes once it ends.
    auto pending = std::make_shared<std::function<void(std::unique_ptr<KeychainTokenStore>)>>(std::move(done));
    auto settle = [pending](std::unique_ptr<KeychainTokenStore> store) {
        if (!*pending)
            return;
        auto callback = std::move(*pending);
        *pending = nullptr;
        callback(std::move(store));
    };
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [settle] { settle(nullptr); });
    QObject::connect(job, &QKeychain::Job::finished, context, [job, settle] {
        std::unique_ptr<KeychainTokenStore> store;
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            store.reset(new KeychainTokenStore);
            if (job->error() == QKeychain::NoError)
                store->m_token = job->textData();
        }
        settle(std::move(store));
    });
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    timer->start(kKeychainWaitMs);
    job->start();
}

void KeychainTokenStore::track(QObject* job)
{
    ++m_pending;
    connect(job, &QObject::destroyed, this, [this] { --m_pending; });
}

void KeychainTokenStore::storeToken(const QString& token)
{
    if (token.isEmpty()) {
        clearToken();
        return;
    }
    m_token = token;
    auto* job = new QKeychain::WritePasswordJob(keychainService());
    job->setInsecureFallback(false);
    job->setKey(key());
    job->setTextData(token);
    track(job);
    job->start();
}

void KeychainTokenStore::clearToken()
{
    m_token.clear();
    auto* job = new QKeychain::DeletePasswordJob(keychainService());
    job->setInsecureFallback(false);
    job->setKey(key());
    track(job);
    job->start();
}

void openTokenStoreAsync(QObject* context, std::function<void(std::unique_ptr<TokenStore>)> done)
{
    KeychainTokenStore::openAsync(context, [done = std::move(done)](std::unique_ptr<KeychainTokenStore> keychain) {
        if (keychain)
            done(std::move(keychain));
        else
            done(std::make_unique<FileTokenStore>(FileTokenStore::defaultPath()));
    });
}

} // namespace qv
