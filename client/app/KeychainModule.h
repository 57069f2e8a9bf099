#pragma once
#include "service/TokenStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// quorvix-keychain.so: the session token in the OS keychain through QtKeychain.
namespace qv {

// The value is mirrored in memory after the first read, and writes go through to the keychain;
// pending writes are finished before the store goes away.
class KeychainTokenStore : public QObject, public TokenStore {
    Q_OBJECT
public:
    ~KeychainTokenStore() override;

    // Reads the keychain without blocking: `done` runs on the context's thread with the store, or
    // null when no keychain answers within a few seconds; never after the context is gone.
    static void openAsync(QObject* context, std::function<void(std::unique_ptr<KeychainTokenStore>)> done);

    QString readToken() const override { return m_token; }
    void storeToken(const QString& token) override;
    void clearToken() override;

private:
    KeychainTokenStore() = default;
    void track(QObject* job);

    QString m_token;
    int m_pending = 0;
};

} // namespace qv
