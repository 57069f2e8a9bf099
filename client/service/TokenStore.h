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

// The OS keychain (through QtKeychain, a module loaded on this first call) when one answers within a
// few seconds, else the 0600 file in the per-user data folder; without blocking the event loop.
// `done` runs on the context's thread, never after the context is gone.
void openTokenStoreAsync(QObject* context, std::function<void(std::unique_ptr<TokenStore>)> done);

} // namespace qv
