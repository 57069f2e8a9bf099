#include "service/RecordListApi.h"

#include "service/OrderedJson.h"
#include "service/ServiceClient.h"

namespace qv {

namespace {

QFuture<QJsonObject> call(const QString& path, const RequestOptions& options = {})
{
    return serviceRequest(path, options).then([](const QJsonValue& v) { return v.toObject(); });
}

RequestOptions method(const char* name)
{
    RequestOptions options;
    options.method = QString::fromLatin1(name);
    return options;
}

} // namespace

RecordListApi::RecordListApi(QString path, QStringList bodyOrder)
    : m_path(std::move(path))
    , m_bodyOrder(std::move(bodyOrder))
{
}

QString RecordListApi::recordPath(qint64 id) const { return m_path + QLatin1Char('/') + QString::number(id); }

QFuture<QJsonObject> RecordListApi::list() const { return call(m_path); }

QFuture<QJsonObject> RecordListApi::create(const QJsonObject& body) const
{
    return call(m_path, orderedJsonRequest(QStringLiteral("POST"), body, m_bodyOrder));
}

QFuture<QJsonObject> RecordListApi::update(qint64 id, const QJsonObject& body) const
{
    return call(recordPath(id), orderedJsonRequest(QStringLiteral("PUT"), body, m_bodyOrder));
}

QFuture<QJsonObject> RecordListApi::setDefault(qint64 id) const
{
    return call(recordPath(id) + QStringLiteral("/default"), method("PUT"));
}

QFuture<QJsonObject> RecordListApi::remove(qint64 id) const { return call(recordPath(id), method("DELETE")); }

} // namespace qv
