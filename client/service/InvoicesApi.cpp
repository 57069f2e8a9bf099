#include "service/InvoicesApi.h"

#include "service/ServiceClient.h"

namespace qv::invoices {

namespace {

QFuture<QJsonObject> call(const QString& path, const RequestOptions& options = {})
{
    return serviceRequest(path, options).then([](const QJsonValue& answer) { return answer.toObject(); });
}

QString typeQuery(const QString& type)
{
    const QString kind = type.trimmed();
    return kind.isEmpty() ? QString() : QStringLiteral("?type=") + encodeComponent(kind);
}

QString documentPath(const QString& number) { return QStringLiteral("/api/invoices/") + encodeComponent(number); }

} // namespace

QFuture<QJsonObject> fetchLatestInvoice(const QString& type)
{
    return call(QStringLiteral("/api/invoices/latest") + typeQuery(type));
}

QFuture<QJsonObject> listInvoices(const QString& type) { return call(QStringLiteral("/api/invoices") + typeQuery(type)); }

QFuture<QJsonObject> fetchInvoice(const QString& number) { return call(documentPath(number)); }

QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload)
{
    return call(documentPath(number), jsonRequest(QStringLiteral("PUT"), QJsonObject{{QStringLiteral("payload"), payload}}));
}

QFuture<QJsonObject> emailInvoice(const QString& number, const QJsonObject& options)
{
    return call(documentPath(number) + QStringLiteral("/email"), jsonRequest(QStringLiteral("POST"), options));
}

} // namespace qv::invoices
