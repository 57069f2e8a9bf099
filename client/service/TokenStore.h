#pragma once
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qv {

// The persisted session token ("invoice-auth-token"). Reads are synchronous and always give the
// value currently stored; an empty text means no token.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual QString readToken() const = 0;
    virtual void storeToken(const QString& token) = 0;
    virtual void clearToken() = 0;

    static QString key() { return QStringLiteral("invoice-auth-token"); }
};

// A file only the user may read and write (0600). Used when no keychain answers, and by tests.
class FileTokenStore : public TokenStore {
public:
    explicit FileTokenStore(QString filePath);
    QString readToken() const override;
    void storeToken(const QString& token) override;
    void clearToken() override;
    const QString& filePath() const { return m_path; }

    // <per-user data folder>/invoice-auth-token
    static QString defaultPath();

private:
    QString m_path;
};

// The OS keychain through QtKeychain. The value is mirrored in memory after the first read, and
// writes go through to the keychain; pending writes are finished before the store goes away.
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

// The keychain when one answers, else the 0600 file in the per-user data folder, without blocking
// the event loop.
void openTokenStoreAsync(QObject* context, std::function<void(std::unique_ptr<TokenStore>)> done);

} // namespace qv
