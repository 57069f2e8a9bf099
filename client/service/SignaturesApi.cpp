/*
 * Forwards the list, create, update, default and delete calls for signatures to one shared
 * RecordListApi, so the path and the three field names are stated in a single place.
 */
#include "service/SignaturesApi.h"

#include "service/RecordListApi.h"

namespace qv::signatures {

namespace {

const RecordListApi& api()
{
    // Built on first use and then shared by the five calls.
    static const RecordListApi instance(QStringLiteral("/api/signatures"),
                                        {QStringLiteral("name"), QStringLiteral("imageData"), QStringLiteral("isDefault")});
    return instance;
}

} // namespace

QFuture<QJsonObject> listSignatures() { return api().list(); }
QFuture<QJsonObject> createSignature(const QJsonObject& body) { return api().create(body); }
QFuture<QJsonObject> updateSignature(qint64 id, const QJsonObject& body) { return api().update(id, body); }
QFuture<QJsonObject> setDefaultSignature(qint64 id) { return api().setDefault(id); }
QFuture<QJsonObject> deleteSignature(qint64 id) { return api().remove(id); }

} // namespace qv::signatures
