#include "service/Request.h"

#include "service/Accounts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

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

namespace {

// Appends `text` as a JSON string, escaped as QJsonDocument writes it; false (and nothing appended)
// for text with UTF-16 surrogates, which the caller leaves to QJsonDocument.
bool appendJsonString(QByteArray& out, const QString& text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            return false;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += kHex[uchar(c) >> 4];
                out += kHex[uchar(c) & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return true;
}

// Appends any value as QJsonDocument writes it; for arrays, objects and odd strings through
// QJsonDocument itself (a one-element array is the shortest way to have it write a value of any kind).
void appendJsonValue(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out += "null";
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return;
    case QJsonValue::String:
        if (appendJsonString(out, value.toString()))
            return;
        break;
    case QJsonValue::Double: {
        // Integers as integers, other numbers in their shortest form, non-finite ones as null.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            out += QByteArray::number(number.toLongLong());
        } else {
            const double d = number.toDouble();
            out += qIsFinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArrayLiteral("null");
        }
        return;
    }
    default:
        break;
    }
    const QByteArray a = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(a.constData() + 1, a.size() - 2);
}

} // namespace

JsonBody& JsonBody::add(const QString& key, const QJsonValue& value)
{
    if (!m_fields.isEmpty())
        m_fields += ',';
    appendJsonValue(m_fields, QJsonValue(key));
    m_fields += ':';
    appendJsonValue(m_fields, value);
    return *this;
}

JsonBody JsonBody::pick(const QJsonObject& object, const QStringList& order)
{
    JsonBody body;
    for (const QString& key : order) {
        if (const auto it = object.constFind(key); it != object.constEnd())
            body.add(key, it.value());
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
