/*
 * Holds the signed-in user, a status and an error text, and tells listeners when they change.
 * Sign-in, registration, restore and refresh send requests through accounts and bring the answers
 * back to setState, the one place where these three values are written. Each request remembers the
 * generation it started in; ending a session raises the number, so late answers cannot bring an
 * ended session back. Signals from SessionSignals can end the session or make the user be read
 * again.
 */
#include "session/AuthStore.h"

#include "service/Accounts.h"
#include "service/ApiError.h"
#include "service/SessionSignals.h"
#include "service/TokenStore.h"
#include "rules/MenuKeys.h"

#include <QJsonArray>

#include <utility>

namespace qv {

namespace {
const QString kIdle = QStringLiteral("idle");
const QString kLoading = QStringLiteral("loading");
const QString kReady = QStringLiteral("ready");
// Stands for "nobody signed in" and is recognised by its address, not its content. Pass &kNoUser
// itself; a copy, or another empty object, would count as a user.
const QJsonObject kNoUser;
} // namespace

AuthStore::AuthStore(TokenStore& tokens, QObject* parent)
    : QObject(parent)
    , m_tokens(tokens)
{
    SessionSignals* session = SessionSignals::instance();
    connect(session, &SessionSignals::tokenRefused, this, &AuthStore::endRefusedSession);
    connect(session, &SessionSignals::menusAnnounced, this, &AuthStore::compareMenus);
    connect(session, &SessionSignals::accessRefused, this, &AuthStore::refreshUser);
}

// A null user leaves the held user as it is, &kNoUser removes it, and another pointer replaces it.
// Status and error are always overwritten, so callers pass the current ones to keep them.
void AuthStore::setState(const QJsonObject* user, const QString& status, const QString& error)
{
    // Comparing presence as well as content catches a step from no user to an empty user object,
    // where both objects are equal but m_hasUser changes.
    const bool userChange = user && (*user != m_user || m_hasUser != (user != &kNoUser));
    if (user) {
        m_hasUser = user != &kNoUser;
        m_user = *user;
    }
    const bool anyChange = userChange || status != m_status || error != m_error;
    m_status = status;
    m_error = error;
    // Signals go out after all members are set, so slots read a consistent state. A new user emits
    // userChanged first and then changed.
    if (userChange)
        Q_EMIT userChanged();
    if (anyChange)
        Q_EMIT changed();
}

// Stores the token and the user of a successful answer. A malformed answer throws before anything
// is stored, and the onFailed step of the calling chain picks that up.
bool AuthStore::acceptSignIn(const QJsonObject& answer, quint64 generation)
{
    // If a sign-in starts in generation 4 and a logout raises it to 5, the answer still carries 4
    // and is dropped, token included.
    if (generation != m_generation)
        return false;
    const QJsonValue user = answer.value(QLatin1String("user"));
    if (!user.isObject())
        throw ApiError(accounts::kUnexpectedResponse);
    m_tokens.storeToken(answer.value(QLatin1String("token")).toString());
    const QJsonObject u = user.toObject();
    setState(&u, kReady, QString());
    return true;
}

void AuthStore::beginRestore()
{
    // Shows the loading state while keeping the current error; restoreSession then settles it.
    setState(nullptr, kLoading, m_error);
}

QFuture<void> AuthStore::restoreSession()
{
    if (m_tokens.readToken().isEmpty()) {
        // With no token there is nothing to ask for. A loading state left by beginRestore falls
        // back to idle; another status and the error are kept.
        setState(&kNoUser, m_status == kLoading ? kIdle : m_status, m_error);
        return QtFuture::makeReadyFuture();
    }
    setState(nullptr, kLoading, QString());
    const quint64 generation = m_generation;
    return accounts::fetchCurrentUser()
        .then(this, [this, generation](const QJsonObject& answer) {
            if (generation != m_generation)
                return;
            const QJsonValue user = answer.value(QLatin1String("user"));
            // Throwing here leads to the onFailed step below, so an unusable answer ends like a
            // failed request.
            if (!user.isObject())
                throw ApiError(accounts::kUnexpectedResponse);
            const QJsonObject u = user.toObject();
            setState(&u, kReady, QString());
        })
        .onFailed(this, [this, generation](const ApiError& e) {
            if (generation != m_generation)
                return;
            m_tokens.clearToken();
            setState(&kNoUser, kIdle, e.message());
        });
}

QFuture<QJsonObject> AuthStore::login(const QString& identifier, const QString& password)
{
    setState(nullptr, kLoading, QString());
    const quint64 generation = m_generation;
    return accounts::loginRequest(identifier, password)
        .then(this, [this, generation](const QJsonObject& answer) {
            // A late answer leaves the store unchanged but is still returned to the caller.
            acceptSignIn(answer, generation);
            return answer;
        })
        .onFailed(this, [this, generation](const ApiError& e) -> QJsonObject {
            if (generation == m_generation)
                setState(nullptr, kIdle, e.message());
            // Thrown again so that the caller's future fails too, after the store has recorded the
            // message.
            throw e;
        });
}

QFuture<QJsonObject> AuthStore::registerAccount(const QJsonObject& form)
{
    setState(nullptr, kLoading, QString());
    const quint64 generation = m_generation;
    return accounts::registerRequest(form)
        .then(this, [this, generation](const QJsonObject& answer) {
            const bool needsVerification = answer.value(QLatin1String("requiresVerification")).toBool();
            const QString token = answer.value(QLatin1String("token")).toString();
            // An account that still needs verification, or an answer without a token, signs nobody
            // in. The status returns to idle and the caller reads the details from the answer.
            if (needsVerification || token.isEmpty()) {
                if (generation == m_generation)
                    setState(nullptr, kIdle, m_error);
                return answer;
            }
            acceptSignIn(answer, generation);
            return answer;
        })
        .onFailed(this, [this, generation](const ApiError& e) -> QJsonObject {
            if (generation == m_generation)
                setState(nullptr, kIdle, e.message());
            throw e;
        });
}

void AuthStore::logout() { logoutWithNotice(QString()); }

void AuthStore::logoutWithNotice(const QString& notice)
{
    // Raised first, so answers still under way no longer match.
    ++m_generation;
    // The token has to be read for the request before the next line clears it.
    accounts::logoutRequest(m_tokens.readToken());
    m_tokens.clearToken();
    // The notice travels in the error field, so listeners receive it like an error message.
    setState(&kNoUser, kIdle, notice);
}

void AuthStore::endRefusedSession(const QString& message)
{
    // Restores and sign-ins settle their own failures.
    if (!m_hasUser || isLoading())
        return;
    ++m_generation;
    m_menusReadFor.clear();
    setState(&kNoUser, kIdle, message.isEmpty() ? QStringLiteral("Your session has expired. Please sign in again.") : message);
}

void AuthStore::compareMenus(const QStringList& keys)
{
    if (!m_hasUser || isLoading() || m_user.value(QLatin1String("role")).toString() == QLatin1String("admin"))
        return;
    QStringList saved;
    for (const QJsonValue& v : m_user.value(QLatin1String("menuPermissions")).toArray())
        saved << v.toString();
    // The second test stops repeats: if a read did not bring the saved menus in line, the same
    // announcement would otherwise start another read each time. The lists are compared in order.
    if (menus::heldKeys(false, saved, false) == keys || keys == m_menusReadFor)
        return;
    m_menusReadFor = keys;
    refreshUser();
}

void AuthStore::refreshUser()
{
    if (!m_hasUser)
        return;
    // Calls during a running read are merged: three of them lead to one further read, which starts
    // after the current one ends.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    const quint64 generation = m_generation;
    accounts::fetchCurrentUser()
        .then(this, [this, generation](const QJsonObject& answer) {
            if (generation != m_generation)
                return;
            const QJsonValue user = answer.value(QLatin1String("user"));
            if (!user.isObject())
                return;
            const QJsonObject u = user.toObject();
            // Status and error are passed through unchanged, so a background refresh does not
            // appear as loading.
            setState(&u, m_status, m_error);
        })
        .onFailed(this, [](const ApiError&) {
            // A refused token ends the session through the request layer; anything else keeps the
            // user held until the next answer.
        })
        .then(this, [this] {
            // Runs after success and after a handled failure alike. The flag must be cleared
            // before refreshUser is called, or that call would only note another request and
            // return. The exchange resets the repeat mark, so one mark causes one read.
            m_refreshing = false;
            if (std::exchange(m_refreshAgain, false))
                refreshUser();
        });
}

QString AuthStore::sessionToken() const { return m_tokens.readToken(); }

// Merges fields into the held user without sending a request. Top-level keys are replaced whole,
// including nested objects, and keys not given keep their values.
void AuthStore::updateUserProfile(const QJsonObject& fields)
{
    if (!m_hasUser)
        return;
    QJsonObject merged = m_user;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        merged.insert(it.key(), it.value());
    setState(&merged, m_status, m_error);
}

} // namespace qv
