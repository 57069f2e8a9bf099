/*
 * Sends the requests for signing in and out, registering, verifying and resetting a password, and
 * reads the sales team. The functions that send a body and return a future go through post, which
 * demands a JSON answer, and the two reads demand one directly. Logging out stands apart: it
 * returns nothing and drops its result.
 */
#include "service/Accounts.h"

#include "service/Request.h"

namespace qv::accounts {

namespace {

using api::JsonBody;

// Every accounts operation needs the answer it asks for.
QFuture<QJsonObject> post(const QString& path, const JsonBody& body)
{
    return api::call(path, body.request(QStringLiteral("POST")), api::Answer::Required);
}

} // namespace

QFuture<QJsonObject> fetchCurrentUser()
{
    return api::call(QStringLiteral("/api/auth/me"), {}, api::Answer::Required);
}

QFuture<QJsonObject> loginRequest(const QString& identifier, const QString& password)
{
    return post(QStringLiteral("/api/auth/login"),
                JsonBody().add(QStringLiteral("identifier"), identifier).add(QStringLiteral("password"), password));
}

QFuture<QJsonObject> registerRequest(const QJsonObject& form)
{
    // Exactly these five fields are sent, in this order, and other keys in the form are ignored. A
    // missing field goes out as an empty string, so a form without salesMemberId still sends it as
    // ""; an explicit null stays null.
    JsonBody body;
    for (const char* field : {"fullName", "email", "phone", "password", "salesMemberId"}) {
        const QString name = QString::fromLatin1(field);
        body.add(name, form.value(name).isUndefined() ? QJsonValue(QString()) : form.value(name));
    }
    return post(QStringLiteral("/api/auth/register"), body);
}

void logoutRequest(const QString& token)
{
    // Without a token there is no session to name, so no request is made.
    if (token.isEmpty())
        return;
    RequestOptions options = api::method(QStringLiteral("POST"));
    options.headers.insert("Authorization", "Bearer " + token.toUtf8());
    // Keeps an unreachable service from holding the background request open for long. The failure
    // handler below returns an empty object because onFailed must yield the future's own type.
    options.timeout = std::chrono::seconds(5);
    // Nobody waits for it: whatever the answer (404 from an older service included), the session
    // has already ended on this side.
    api::call(QStringLiteral("/api/auth/logout"), options).onFailed([](const ApiError&) { return QJsonObject(); });
}

QFuture<QJsonObject> listSalesTeam() { return api::call(QStringLiteral("/api/sales-team"), {}, api::Answer::Required); }

QFuture<QJsonObject> resendVerification(const QString& identifier)
{
    return post(QStringLiteral("/api/auth/resend-verification"), JsonBody().add(QStringLiteral("identifier"), identifier));
}

QFuture<QJsonObject> forgotPassword(const QString& identifier)
{
    return post(QStringLiteral("/api/auth/forgot-password"), JsonBody().add(QStringLiteral("identifier"), identifier));
}

QFuture<QJsonObject> resetPassword(const QString& token, const QString& password)
{
    return post(QStringLiteral("/api/auth/reset-password"),
                JsonBody().add(QStringLiteral("token"), token).add(QStringLiteral("password"), password));
}

} // namespace qv::accounts
