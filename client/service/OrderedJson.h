#pragma once
#include "service/ServiceClient.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qv {

// Request options whose JSON body lists the object's fields in the given order (QJsonObject would
// sort them); fields absent from the object are left out.
inline RequestOptions orderedJsonRequest(const QString& method, const QJsonObject& object, const QStringList& order)
{
    auto text = [](const QJsonValue& v) {
        const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return a.mid(1, a.size() - 2);
    };
    QByteArray body("{");
    for (const QString& key : order) {
        if (!object.contains(key))
            continue;
        if (body.size() > 1)
            body += ',';
        body += text(key) + ':' + text(object.value(key));
    }
    body += '}';
    RequestOptions options;
    options.method = method;
    options.body = body;
    return options;
}

} // namespace qv
