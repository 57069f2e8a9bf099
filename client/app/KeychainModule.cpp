/*
 * Keeps a token in the operating system's keychain and offers that store to the program as a
 * loadable module. openAsync reads the keychain once and builds the store around the answer; from
 * then on reads come from memory, and changes go to memory first and then to a keychain job. The
 * running jobs are counted so that the destructor can wait for them.
 */
#include "app/KeychainModule.h"

#include "app/Modules.h"
#include "common/Branding.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <cstring>

namespace qv {

namespace {

QString keychainService() { return QCoreApplication::organizationDomain() + QStringLiteral(".quorvix"); }

} // namespace

KeychainTokenStore::~KeychainTokenStore()
{
    // Let writes started just before exit reach the keychain.
    QDeadlineTimer deadline(3000);
    // Jobs need a turning event loop to finish, so it is turned here in slices of up to 50 ms, for
    // three seconds at most. Other events are handled meanwhile too.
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
    // The callback is emptied before it is called, so it runs once. If the timer fires at 4
    // seconds and the keychain answers at 5, the second call finds it empty and drops its store.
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
        // A missing entry still proves that the keychain works, so it gives a store with an empty
        // token; other errors give null.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            store.reset(new KeychainTokenStore);
            if (job->error() == QKeychain::NoError)
                store->m_token = job->textData();
        }
        settle(std::move(store));
    });
    // The job is its own context here, so it is freed, with its child timer, even when the
    // caller's context has gone.
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    timer->start(kKeychainWaitMs);
    job->start();
}

void KeychainTokenStore::track(QObject* job)
{
    ++m_pending;
    // With this store as the context, a job that outlives it no longer touches the counter.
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

} // namespace qv

namespace {

void open(QObject* context, std::function<void(std::unique_ptr<qv::TokenStore>)> done)
{
    qv::KeychainTokenStore::openAsync(context, [done = std::move(done)](std::unique_ptr<qv::KeychainTokenStore> store) {
        done(std::move(store));
    });
}

const qv::modules::Keychain kKeychain{&open};

} // namespace

extern "C" Q_DECL_EXPORT const void* quorvix_keychain_module(const char* version)
{
    // The table is passed as an untyped pointer, so it is given only to a caller of exactly the
    // same version.
    return std::strcmp(version, qv::kProductVersion) == 0 ? &kKeychain : nullptr;
}
