#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv {

class TokenStore;

// The session store `auth`: the signed-in user for the whole run. The only part of the program that
// stores the session token (the service client also clears it on a 401 answer, and the session
// then ends with the service's message). The held user is read again when the service's answers
// name other menu keys than it holds, so that menus an administrator changed follow at once.
class AuthStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)
public:
    explicit AuthStore(TokenStore& tokens, QObject* parent = nullptr);

    // The signed-in user; an empty object when nobody is signed in.
    const QJsonObject& user() const { return m_user; }
    bool isAuthenticated() const { return m_hasUser; }
    // "idle", "loading" or "ready"
    const QString& status() const { return m_status; }
    bool isLoading() const { return m_status == QLatin1String("loading"); }
    // The message of the last failed restore, sign-in or registration.
    const QString& error() const { return m_error; }

    // Marks the restore as under way ("loading") before it can start, while the service and the token
    // store are still being opened; restoreSession() settles it.
    void beginRestore();
    // Restores the session from the stored token. Never fails towards the caller.
    QFuture<void> restoreSession();
    // Signs in. Fails with the service's ApiError after recording it in error().
    QFuture<QJsonObject> login(const QString& identifier, const QString& password);
    // Registers { fullName, email, phone, password, salesMemberId } and returns the service's answer;
    // signs in at once when the answer carries a token and needs no verification.
    QFuture<QJsonObject> registerAccount(const QJsonObject& form);
    // Ends the session at once and forgets the token; the service is told in the background (its
    // answer is not awaited). Answers of requests started before it are ignored.
    void logout();
    // The same, with a `notice` that the sign-in screen shows as it shows error() ("Backup restored.
    // Please sign in again.").
    void logoutWithNotice(const QString& notice);
    // The stored session token (empty when none), for the one caller that keeps the session across
    // a restore of the local data.
    QString sessionToken() const;
    // Merges the given fields into the held user; nothing while signed out.
    void updateUserProfile(const QJsonObject& fields);
    // Reads the signed-in user again from the service (one read at a time); nothing while signed out.
    void refreshUser();

Q_SIGNALS:
    // Any of user, status or error changed.
    void changed();
    // The held user was replaced, merged or dropped.
    void userChanged();

private:
    void setState(const QJsonObject* user, const QString& status, const QString& error);
    // Applies a sign-in answer ({ token, user }) unless a logout happened since `generation`.
    bool acceptSignIn(const QJsonObject& answer, quint64 generation);
    // The service refused the token of the held session.
    void endRefusedSession(const QString& message);
    // The service named the menu keys it holds for the account.
    void compareMenus(const QStringList& keys);

    TokenStore& m_tokens;
    QJsonObject m_user;
    bool m_hasUser = false;
    QString m_status = QStringLiteral("idle");
    QString m_error;
    quint64 m_generation = 0; // bumped by logout
    bool m_refreshing = false;
    bool m_refreshAgain = false; // asked for while a read was under way
    // The announced keys that last led to a read: announced again, they do not lead to another.
    QStringList m_menusReadFor;
};

} // namespace qv
