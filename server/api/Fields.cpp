/*
 * Turns a table of Field entries into checked values from a JSON body, into pieces of SQL and into
 * the JSON of a stored row. Record picks a reader by each field's type and appends one value per
 * field, so its values run parallel to the table. The SQL helpers walk the same table in the same
 * order, which is what lets those values be bound by position. Input that the readers refuse
 * leaves as an HttpError with status 422, which ends the request.
 */
#include "api/Fields.h"
#include "format/Money.h"
#include "http/Http.h"

#include <QStringList>

#include <cmath>

namespace qv::server::api {

using http::HttpError;

namespace {

// Rupee amounts beyond this cannot be held exactly in paise as a double.
constexpr double kMaxRupees = 1e13;

QString labelOf(const Field& f) { return QLatin1String(f.label ? f.label : f.json); }

// Prefers the field's own message over the general one. As it never returns, callers can go on
// using the value after a failed check without an else.
[[noreturn]] void refuse(const char* message, const QString& fallback)
{
    throw HttpError(422, message ? QString::fromUtf8(message) : fallback);
}

QVariant readText(const Field& f, const http::JsonBody& body)
{
    QString value = body.text(QLatin1String(f.json), QStringLiteral(""));
    // The fallback is put in before the required check, so a required field with a non-blank
    // fallback accepts an empty text. Blanks alone are not replaced and fail that check. The
    // length limit applies to the fallback too.
    if (value.isEmpty())
        value = QString::fromUtf8(f.fallback);
    if (f.required && value.trimmed().isEmpty())
        refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
    http::checkLength(value, f.maxChars, labelOf(f));
    return value;
}

QVariant readImage(const Field& f, const http::JsonBody& body)
{
    const QString value = body.text(QLatin1String(f.json), QStringLiteral(""));
    if (value.isEmpty() && f.required)
        refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
    if (!value.isEmpty() && !isImageDataUrl(value))
        refuse(f.invalidMessage, QStringLiteral("%1 must be a PNG, JPEG or WebP image.").arg(labelOf(f)));
    return value;
}

QVariant readMoney(const Field& f, const http::JsonBody& body)
{
    // A null that still carries the integer type, so that it can be bound to a BIGINT column as
    // NULL.
    const QVariant none(QMetaType::fromType<qlonglong>());
    const QJsonValue v = body.object().value(QLatin1String(f.json));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) {
        if (f.required)
            refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
        return none;
    }
    // Numeric text is refused here, unlike in readAmount: 1250.5 is accepted, "1250.5" is not.
    if (!v.isDouble())
        throw HttpError(422, QStringLiteral("%1 must be a number or empty.").arg(QLatin1String(f.json)));
    const double rupees = v.toDouble();
    if (!std::isfinite(rupees) || std::fabs(rupees) >= kMaxRupees)
        refuse(f.invalidMessage, QStringLiteral("%1 is too large.").arg(labelOf(f)));
    // Dereferenced without a test, so this relies on paiseFromRupees giving a value for every
    // finite amount below the limit.
    return *qv::paiseFromRupees(rupees);
}

QVariant readAmount(const Field& f, const http::JsonBody& body)
{
    const QJsonValue v = body.object().value(QLatin1String(f.json));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty()))
        return qint64(0);
    if (!v.isDouble() && !v.isString())
        throw HttpError(422, QStringLiteral("%1 must be a number.").arg(QLatin1String(f.json)));
    // Text and numbers are converted by different overloads; a number that is not finite becomes
    // nullopt, so that both share the refusal below. "1250.50" and 1250.5 both give 125050.
    const std::optional<qint64> paise = v.isString()                ? qv::paiseFromRupees(v.toString())
                                        : std::isfinite(v.toDouble()) ? qv::paiseFromRupees(v.toDouble())
                                                                      : std::nullopt;
    if (!paise)
        refuse(f.invalidMessage, QStringLiteral("%1 must be a number.").arg(labelOf(f)));
    // The same limit as for money, but compared after conversion and so in paise: 1e13 rupees are
    // 1e15 paise, and that amount itself is already refused.
    if (double(qAbs(*paise)) >= kMaxRupees * 100)
        refuse(f.invalidMessage, QStringLiteral("%1 is too large.").arg(labelOf(f)));
    return *paise;
}

QJsonValue jsonValue(const Field& f, const QVariant& stored)
{
    switch (f.type) {
    case FieldType::Bool:
        return stored.toBool();
    case FieldType::Amount:
        return qv::rupeesFromPaise(stored.toLongLong());
    case FieldType::Money:
        // A stored NULL becomes JSON null, so "no amount" stays distinct from 0. An Amount has no
        // such state.
        return stored.isNull() ? QJsonValue() : QJsonValue(qv::rupeesFromPaise(stored.toLongLong()));
    case FieldType::Text:
    case FieldType::Image:
        break;
    }
    return stored.toString();
}

// Column names enter the SQL text as they are, so the table may hold only plain identifiers fixed
// in the code.
QString joined(Fields fields, const char* format)
{
    QStringList parts;
    for (const Field& f : fields)
        parts << QString::fromLatin1(format).arg(QLatin1String(f.column));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Fields are read in table order and the first bad one ends the reading, so a client learns of one
// problem at a time. The record keeps only a span, so the table must outlive it.
Record::Record(Fields fields, const http::JsonBody& body)
    : m_fields(fields)
{
    for (const Field& f : fields) {
        switch (f.type) {
        case FieldType::Text: m_values << readText(f, body); break;
        case FieldType::Image: m_values << readImage(f, body); break;
        case FieldType::Money: m_values << readMoney(f, body); break;
        case FieldType::Bool: m_values << body.boolean(QLatin1String(f.json)).value_or(false); break;
        case FieldType::Amount: m_values << readAmount(f, body); break;
        }
    }
}

// A name that is not in the table gives an invalid QVariant, which reads as an empty text or false
// rather than failing.
QVariant Record::value(const char* json) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (qstrcmp(m_fields[i].json, json) == 0)
            return m_values.at(qsizetype(i));
    }
    return {};
}

QString columnList(Fields fields) { return joined(fields, "%1"); }

QString assignmentList(Fields fields) { return joined(fields, "%1 = ?"); }

// Starts with a comma because it follows a placeholder that is already there: three fields give ",
// ?, ?, ?".
QString placeholders(Fields fields) { return QStringLiteral(", ?").repeated(qsizetype(fields.size())); }

QJsonObject rowJson(Fields fields, const db::Row& row)
{
    QJsonObject out;
    if (const auto id = row.find(QStringLiteral("id")); id != row.end())
        out.insert(QStringLiteral("id"), id->toLongLong());
    for (const Field& f : fields)
        out.insert(QLatin1String(f.json), jsonValue(f, row.value(QLatin1String(f.column))));
    return out;
}

bool isImageDataUrl(const QString& text)
{
    static const QLatin1String marker(";base64,");
    qsizetype start = -1;
    for (const char* type : {"data:image/png", "data:image/jpeg", "data:image/webp"}) {
        const QLatin1String prefix(type);
        // The marker must follow the type at once, so a URL with further parameters in between is
        // refused. The type may be in either case, the marker must be lower case.
        if (text.startsWith(prefix, Qt::CaseInsensitive) && QStringView(text).mid(prefix.size()).startsWith(marker))
            start = prefix.size() + marker.size();
    }
    if (start < 0)
        return false;
    const qsizetype length = text.size() - start;
    // Padded Base64 comes in groups of four characters; an empty payload is no image either.
    if (length == 0 || length % 4 != 0)
        return false;
    // "QUI=" passes. "QU=I" fails, because its '=' is second to last and not followed by another
    // one.
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+'
                        || c == u'/';
        if (ok)
            continue;
        // Padding: at most two '=' and only at the end.
        if (c == u'=' && i >= text.size() - 2 && (i == text.size() - 1 || text.at(i + 1) == u'='))
            continue;
        return false;
    }
    return true;
}

} // namespace qv::server::api
