/*
 * Holds the conversions between single JSON values and member types that the record templates call
 * by overload, and reads the paging of a list answer. Values of the wrong type do not raise
 * errors: they become an empty, zero, false or absent value, depending on the member.
 */
#include "service/Record.h"

#include "format/Format.h"

#include <cmath>

namespace qv::api {

void readValue(const QJsonValue& value, QString& out) { out = toText(value); }

void readValue(const QJsonValue& value, double& out) { out = toNumber(value); }

void readValue(const QJsonValue& value, std::optional<double>& out)
{
    // Cleared first, so that null, a blank or text such as "abc" leaves none and not an old value.
    // " 12.5 " gives 12.5; text like "inf" can parse, so the finite check rejects it.
    out.reset();
    if (value.isDouble()) {
        if (std::isfinite(value.toDouble()))
            out = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        const double n = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(n))
            out = n;
    }
}

// Only a JSON true counts: 1 and the text "true" both read as false.
void readValue(const QJsonValue& value, bool& out) { out = value.toBool(); }

void readValue(const QJsonValue& value, qint64& out)
{
    // Text is accepted here, so " 42 " gives 42, and text that is no whole number gives 0.
    out = value.isString() ? value.toString().trimmed().toLongLong() : value.toInteger();
}

void readValue(const QJsonValue& value, std::optional<qint64>& out)
{
    out.reset();
    // Unlike the plain qint64 above, text is not parsed: "42" reads as none.
    if (value.isDouble())
        out = value.toInteger();
}

void readValue(const QJsonValue& value, QJsonArray& out) { out = value.toArray(); }

void readValue(const QJsonValue& value, QJsonObject& out) { out = value.toObject(); }

QJsonValue writeValue(const QString& value) { return value; }
QJsonValue writeValue(double value) { return value; }
QJsonValue writeValue(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }
QJsonValue writeValue(bool value) { return value; }
QJsonValue writeValue(qint64 value) { return value; }
QJsonValue writeValue(const std::optional<qint64>& value) { return value ? QJsonValue(*value) : QJsonValue(); }
QJsonValue writeValue(const QJsonArray& value) { return value; }
QJsonValue writeValue(const QJsonObject& value) { return value; }

Paging Paging::fromAnswer(const QJsonObject& answer)
{
    const QJsonObject p = answer.value(QLatin1String("pagination")).toObject();
    Paging paging;
    // With no `pagination` object this gives page 1 of 1, with a page size and total of 0. An
    // empty list reported as 0 pages also counts as one.
    paging.page = std::max(1, p.value(QLatin1String("page")).toInt(1));
    paging.pageSize = p.value(QLatin1String("pageSize")).toInt();
    paging.total = p.value(QLatin1String("total")).toInt();
    paging.totalPages = std::max(1, p.value(QLatin1String("totalPages")).toInt());
    return paging;
}

} // namespace qv::api
