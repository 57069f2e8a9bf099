#include "service/SignaturesApi.h"

#include "service/OrderedJson.h"
#include "service/ServiceClient.h"

namespace qv::signatures {

namespace {

// The body fields of a create or update, in the order they are sent.
const QStringList kBodyOrder{QStringLiteral("name"), QStringLiteral("imageData"), QStringLiteral("isDefault")};

const QString kPath = QStringLiteral("/api/signatures");

QFuture<QJsonObject> call(const QString& path, const RequestOptions& options = {})
{
    return serviceRequest(path, options).then([](const QJsonValue& v) { return v.toObject(); });
}

QString one(qint64 id) { return kPath + QLatin1Char('/') + QString::number(id); }

} // namespace

QFuture<QJsonObject> listSignatures() { return call(kPath); }

QFuture<QJsonObject> createSignature(const QJsonObject& body) { return call(kPath, orderedJsonRequest(QStringLiteral("POST"), body, kBodyOrder)); }

QFuture<QJsonObject> updateSignature(qint64 id, const QJsonObject& body)
{
    return call(one(id), orderedJsonRequest(QStringLiteral("PUT"), body, kBodyOrder));
}

QFuture<QJsonObject> setDefaultSignature(qint64 id)
{
    RequestOptions options;
    options.method = QStringLiteral("PUT");
    return call(one(id) + QStringLiteral("/default"), options);
}

QFuture<QJsonObject> deleteSignature(qint64 id)
{
    RequestOptions options;
    options.method = QStringLiteral("DELETE");
    return call(one(id), options);
}

} // namespace qv::signatures
