/*
 * Sits between the resource functions and the service client. JsonBody builds the text of a body,
 * request() wraps it in options, and call() sends it and reduces the answer to an object.
 */
#include "service/Request.h"

#include "service/Accounts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qv::api {

QFuture<QJsonObject> call(const QString& path, const RequestOptions& options, Answer absent)
{
    // Runs only on success; an ApiError from the request passes through to the returned future
    // unchanged.
    return serviceRequest(path, options).then([absent](const QJsonValue& answer) {
        // Undefined means that no JSON came. A JSON null is not undefined, so it gives an empty
        // object even with Required.
        if (answer.isUndefined() && absent == Answer::Required)
            throw ApiError(accounts::kUnexpectedResponse);
        return answer.toObject();
    });
}

RequestOptions method(const QString& name)
{
    RequestOptions options;
    options.method = name;
    return options;
}

JsonBody& JsonBody::add(const QString& key, const QJsonValue& value)
{
    // A one-element array is the shortest way to have QJsonDocument write any value.
    auto json = [](const QJsonValue& v) {
        const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        // Cuts the array's brackets off: ["name"] becomes "name", still quoted and escaped.
        return a.mid(1, a.size() - 2);
    };
    // Fields are appended as text, so adding a key twice writes it twice.
    if (!m_fields.isEmpty())
        m_fields += ',';
    m_fields += json(key) + ':' + json(value);
    return *this;
}

JsonBody JsonBody::pick(const QJsonObject& object, const QStringList& order)
{
    JsonBody body;
    for (const QString& key : order) {
        if (object.contains(key))
            body.add(key, object.value(key));
    }
    return body;
}

QByteArray JsonBody::text() const { return '{' + m_fields + '}'; }

RequestOptions JsonBody::request(const QString& method) const
{
    RequestOptions options;
    options.method = method;
    options.body = text();
    return options;
}

// The counter is shared with the continuations, which may outlive this object.
LatestAnswer::LatestAnswer()
    : m_round(std::make_shared<quint64>(0))
{
}

} // namespace qv::api
