#include "service/Accounts.h"

#include "service/ApiError.h"
#include "service/ServiceClient.h"

namespace qv::accounts {

namespace {

QFuture<QJsonObject> call(const QString& path, const RequestOptions& options = {})
{
    return serviceRequest(path, options).then([](const QJsonValue& answer) {
        if (answer.isUndefined())
            throw ApiError(kUnexpectedResponse);
        return answer.toObject();
    });
}

QFuture<QJsonObject> post(const QString& path, const QJsonObject& body)
{
    return call(path, jsonRequest(QStringLiteral("POST"), body));
}

} // namespace

QFuture<QJsonObject> fetchCurrentUser() { return call(QStringLiteral("/api/auth/me")); }

QFuture<QJsonObject> loginRequest(const QString& identifier, const QString& password)
{
    return post(QStringLiteral("/api/auth/login"),
                QJsonObject{{QStringLiteral("identifier"), identifier}, {QStringLiteral("password"), password}});
}

QFuture<QJsonObject> registerRequest(const QJsonObject& form)
{
    QJsonObject body;
    for (const char* field : {"fullName", "email", "phone", "password", "salesMemberId"}) {
        const QString name = QString::fromLatin1(field);
        body.insert(name, form.value(name).isUndefined() ? QJsonValue(QString()) : form.value(name));
    }
    return post(QStringLiteral("/api/auth/register"), body);
}

QFuture<QJsonObject> listSalesTeam() { return call(QStringLiteral("/api/sales-team")); }

QFuture<QJsonObject> resendVerification(const QString& identifier)
{
    return post(QStringLiteral("/api/auth/resend-verification"), QJsonObject{{QStringLiteral("identifier"), identifier}});
}

QFuture<QJsonObject> forgotPassword(const QString& identifier)
{
    return post(QStringLiteral("/api/auth/forgot-password"), QJsonObject{{QStringLiteral("identifier"), identifier}});
}

QFuture<QJsonObject> resetPassword(const QString& token, const QString& password)
{
    return post(QStringLiteral("/api/auth/reset-password"),
                QJsonObject{{QStringLiteral("token"), token}, {QStringLiteral("password"), password}});
}

} // namespace qv::accounts
