#pragma once
// The desktop program's side of a signed-in test account: the token in a file store, the program's
// service client, and the session store restored from the token.
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace qv::test {

class SignedInSession {
public:
    SignedInSession(const QString& baseUrl, const QString& token)
        : m_tokens(m_dir.filePath(TokenStore::key()))
    {
        m_tokens.storeToken(token);
        m_client = std::make_unique<ServiceClient>(QUrl(baseUrl), m_tokens);
        m_auth = std::make_unique<AuthStore>(m_tokens);
        m_auth->restoreSession();
    }
    ~SignedInSession()
    {
        m_auth.reset();
        m_client.reset();
    }

    // Waits until the restored session is signed in; false after the time-out.
    bool waitSignedIn() { return QTest::qWaitFor([this] { return m_auth->isAuthenticated(); }); }

    AuthStore* auth() const { return m_auth.get(); }
    TokenStore& tokens() { return m_tokens; }

private:
    QTemporaryDir m_dir;
    FileTokenStore m_tokens;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<AuthStore> m_auth;
};

} // namespace qv::test
