#include "service/InvoicesApi.h"

#include "service/Request.h"

namespace qv::invoices {

namespace {

QString documentPath(const QString& number) { return QStringLiteral("/api/invoices/") + encodeComponent(number); }

QString typeQuery(const QString& type)
{
    const QString kind = type.trimmed();
    return kind.isEmpty() ? QString() : QStringLiteral("?type=") + encodeComponent(kind);
}

} // namespace

QFuture<QJsonObject> fetchLatestInvoice(const QString& type)
{
    return api::call(QStringLiteral("/api/invoices/latest") + typeQuery(type));
}

QFuture<QJsonObject> listInvoices(const QString& type) { return api::call(QStringLiteral("/api/invoices") + typeQuery(type)); }

QFuture<QJsonObject> fetchInvoice(const QString& number) { return api::call(documentPath(number)); }

QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload)
{
    return api::call(documentPath(number), api::JsonBody().add(QStringLiteral("payload"), payload).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> createInvoice(const QString& number, const QJsonObject& payload)
{
    RequestOptions options = api::JsonBody().add(QStringLiteral("payload"), payload).request(QStringLiteral("PUT"));
    options.headers.insert(QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*"));
    return api::call(documentPath(number), options);
}

QFuture<QJsonObject> listInvoiceSummaries(const QString& type)
{
    const QString kind = type.trimmed();
    const QString query = kind.isEmpty() ? QStringLiteral("?view=summary")
                                         : typeQuery(kind) + QStringLiteral("&view=summary");
    return api::call(QStringLiteral("/api/invoices") + query);
}

QFuture<QJsonObject> emailInvoice(const QString& number)
{
    return api::call(documentPath(number) + QStringLiteral("/email"), api::JsonBody().request(QStringLiteral("POST")));
}

QFuture<QJsonObject> countPrint(const QString& number)
{
    return api::call(documentPath(number) + QStringLiteral("/printed"), api::JsonBody().request(QStringLiteral("POST")));
}

} // namespace qv::invoices
