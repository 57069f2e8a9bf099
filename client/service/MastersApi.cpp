/*
 * Keeps one set of list operations for several master lists by making the list name part of the
 * path. entryPath builds on listPath, and nameBody gives add and rename the same body.
 */
#include "service/MastersApi.h"

#include "service/Request.h"

namespace qv::masters {

namespace {
QString listPath(const QString& list) { return QStringLiteral("/api/") + encodeComponent(list); }
QString entryPath(const QString& list, qint64 id) { return listPath(list) + QLatin1Char('/') + QString::number(id); }
// add() returns a reference to the temporary builder; std::move moves its text into the returned
// value before the temporary ends.
api::JsonBody nameBody(const QString& name) { return std::move(api::JsonBody().add(QStringLiteral("name"), name)); }
} // namespace

QFuture<QJsonObject> listEntries(const QString& list) { return api::call(listPath(list)); }

QFuture<QJsonObject> addEntry(const QString& list, const QString& name)
{
    return api::call(listPath(list), nameBody(name).request(QStringLiteral("POST")));
}

QFuture<QJsonObject> renameEntry(const QString& list, qint64 id, const QString& name)
{
    return api::call(entryPath(list, id), nameBody(name).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> deleteEntry(const QString& list, qint64 id)
{
    return api::call(entryPath(list, id), api::method(QStringLiteral("DELETE")));
}

} // namespace qv::masters
