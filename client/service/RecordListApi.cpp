/*
 * Gives any list resource the same five operations, with the base path and body fields fixed at
 * construction. The methods change no member, so one object can serve many requests.
 */
#include "service/RecordListApi.h"

#include "service/Request.h"

namespace qv {

using api::call;

RecordListApi::RecordListApi(QString path, QStringList bodyOrder)
    : m_path(std::move(path))
    , m_bodyOrder(std::move(bodyOrder))
{
}

// With the path /api/things, id 7 gives /api/things/7; a trailing slash in m_path would be
// doubled.
QString RecordListApi::recordPath(qint64 id) const { return m_path + QLatin1Char('/') + QString::number(id); }

QFuture<QJsonObject> RecordListApi::list() const { return call(m_path); }

QFuture<QJsonObject> RecordListApi::create(const QJsonObject& body) const
{
    return call(m_path, api::JsonBody::pick(body, m_bodyOrder).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> RecordListApi::update(qint64 id, const QJsonObject& body) const
{
    return call(recordPath(id), api::JsonBody::pick(body, m_bodyOrder).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> RecordListApi::setDefault(qint64 id) const
{
    // Sent without a body: the path alone names the record and the action.
    return call(recordPath(id) + QStringLiteral("/default"), api::method(QStringLiteral("PUT")));
}

QFuture<QJsonObject> RecordListApi::remove(qint64 id) const { return call(recordPath(id), api::method(QStringLiteral("DELETE"))); }

} // namespace qv
