/*
 * Turns a table of Field entries into three things: checked values from a JSON body, column
 * fragments for SQL, and the JSON of a stored row. A Record walks the table once, picks a reader
 * by field type and appends one value per field read, so values() matches fields() by position.
 * SQL fragments must therefore be built from the same fields() that the values are bound with. A
 * reader that refuses its input throws HttpError, so the first bad field ends construction and no
 * half-read Record exists. rowJson runs the other way, undoing the storage forms such as paise and
 * JSON text.
 */
#include "api/Fields.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "http/Http.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace qv::server::api {

using http::HttpError;

namespace {

QString labelOf(const Field& f) { return QLatin1String(f.label ? f.label : f.json); }

// A field's own message replaces the fallback entirely, label included. Being noreturn, it lets
// the readers carry on below a check without an else.
[[noreturn]] void refuse(const char* message, const QString& fallback)
{
    throw HttpError(422, message ? QString::fromUtf8(message) : fallback);
}

QString tooLarge(const QString& label, Bound bound)
{
    // An exclusive limit can't be described as "at most", so no figure is given. A reachable limit
    // of 100 reads "must be at most 100."
    if (!bound.reachable)
        return QStringLiteral("%1 is too large.").arg(label);
    return QStringLiteral("%1 must be at most %2.").arg(label, QString::number(bound.limit, 'g', 15));
}

// A finite number within the field's bounds.
void checkBounds(const Field& f, double number)
{
    if (f.nonNegative && number < 0)
        throw HttpError(422, QStringLiteral("%1 must not be negative.").arg(labelOf(f)));
    // Tests the magnitude, so where negatives are allowed a large negative amount is refused just
    // like a large positive one.
    if (f.bound.exceededBy(std::fabs(number)))
        refuse(f.invalidMessage, tooLarge(labelOf(f), f.bound));
}

QVariant readText(const Field& f, const http::JsonBody& body)
{
    QString value = body.text(QLatin1String(f.json), QStringLiteral(""));
    // The fallback goes in before the required check, so a field with a non-blank fallback passes
    // it. Text of blanks only is not empty: it is refused when required and otherwise kept as
    // sent.
    if (value.isEmpty())
        value = QString::fromUtf8(f.fallback);
    if (f.required && value.trimmed().isEmpty())
        refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
    http::checkLength(value, f.maxChars, labelOf(f));
    return value;
}

QVariant readGstin(const Field& f, const http::JsonBody& body)
{
    const QString value = gst::cleanGstin(body.text(QLatin1String(f.json), QStringLiteral(""))) + QStringLiteral(""); // never null: NOT NULL columns
    if (value.isEmpty() && f.required)
        refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
    if (!value.isEmpty()) {
        // The length is checked first, so overlong text gets the length message rather than a
        // GSTIN one.
        http::checkLength(value, 15, labelOf(f));
        if (const gst::GstinProblem problem = gst::checkGstin(value); problem != gst::GstinProblem::None)
            refuse(f.invalidMessage, gst::gstinProblemText(problem, labelOf(f)));
    }
    return value;
}

QVariant readStateCode(const Field& f, const http::JsonBody& body)
{
    const QString value = body.text(QLatin1String(f.json), QStringLiteral("")).trimmed();
    if (value.isEmpty())
        return QStringLiteral("");
    // An empty result means the code was not recognised; blank input has already returned above,
    // so the two cases can't be confused.
    const QString code = gst::normalizeStateCode(value);
    if (code.isEmpty())
        refuse(f.invalidMessage, QStringLiteral("%1 must be a GST State code, as 29 for Karnataka.").arg(labelOf(f)));
    return code;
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
    // A null that still carries the integer type, distinct from an amount of 0; jsonValue turns it
    // back into JSON null.
    const QVariant none(QMetaType::fromType<qlonglong>());
    const QJsonValue v = body.object().value(QLatin1String(f.json));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty())) {
        if (f.required)
            refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
        // Tests for an empty fallback text, not for a zero amount: "0" stores 0 paise, while ""
        // stores NULL.
        if (*f.fallback != 0)
            return qv::paiseFromRupees(QString::fromLatin1(f.fallback)).value_or(0);
        return none;
    }
    // Blank text was handled above, so it is accepted even where numericText is off; other text is
    // not.
    if (!v.isDouble() && !(f.numericText && v.isString()))
        throw HttpError(422, QStringLiteral("%1 must be a number or empty.").arg(QLatin1String(f.json)));
    const std::optional<qint64> paise = v.isString() ? qv::paiseFromRupees(v.toString()) : qv::paiseFromRupees(v.toDouble());
    if (!paise && v.isString())
        throw HttpError(422, QStringLiteral("%1 must be a number or empty.").arg(QLatin1String(f.json)));
    // Only a JSON number gets here without a result, and it is reported as too large.
    if (!paise)
        refuse(f.invalidMessage, tooLarge(labelOf(f), f.bound));
    // The bound is in rupees, so the paise are converted back. This checks the amount that will be
    // stored, not the one sent.
    checkBounds(f, qv::rupeesFromPaise(*paise));
    return *paise;
}

// A number from a JSON number or numeric text; blank gives the fallback, "" meaning NULL.
QVariant readNumber(const Field& f, const http::JsonBody& body)
{
    const QJsonValue v = body.object().value(QLatin1String(f.json));
    const QString text = v.isString() ? v.toString().trimmed() : QString();
    if (v.isUndefined() || v.isNull() || (v.isString() && text.isEmpty())) {
        if (f.required)
            refuse(f.requiredMessage, QStringLiteral("%1 is required.").arg(labelOf(f)));
        if (*f.fallback == 0)
            return QVariant(QMetaType::fromType<double>());
        return QString::fromLatin1(f.fallback).toDouble();
    }
    bool ok = v.isDouble();
    const double number = ok ? v.toDouble() : text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw HttpError(422, QStringLiteral("%1 must be a number or empty.").arg(QLatin1String(f.json)));
    checkBounds(f, number);
    return number;
}

// Any JSON array or object, kept as compact text.
QVariant readJson(const Field& f, const http::JsonBody& body)
{
    const QJsonValue v = body.object().value(QLatin1String(f.json));
    // Only absent and null take the fallback, which is returned without being parsed. An empty
    // string is refused below, unlike in the number readers.
    if (v.isUndefined() || v.isNull())
        return QString::fromUtf8(f.fallback);
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    throw HttpError(422, QStringLiteral("%1 must be a list or an object.").arg(QLatin1String(f.json)));
}

// Stored JSON text as a value; unreadable text (never written by us) gives null.
QJsonValue storedJson(const QVariant& stored)
{
    // Accepts the column as either bytes or text, and parses both as UTF-8.
    const QByteArray text = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : stored.toString().toUtf8();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue();
}

QJsonValue jsonValue(const Field& f, const QVariant& stored)
{
    switch (f.type) {
    case FieldType::Bool:
        return stored.toBool();
    case FieldType::Money:
        // Without the null test an absent amount would read as 0. A stored 1250 gives 12.5.
        return stored.isNull() ? QJsonValue() : QJsonValue(qv::rupeesFromPaise(stored.toLongLong()));
    case FieldType::Number:
        return stored.isNull() ? QJsonValue() : QJsonValue(stored.toDouble());
    case FieldType::Json:
        return storedJson(stored);
    case FieldType::Text:
    case FieldType::Image:
    case FieldType::Gstin:
    case FieldType::StateCode:
        break;
    }
    return stored.toString();
}

QString joined(Fields fields, const char* format)
{
    QStringList parts;
    for (const Field& f : fields)
        parts << QString::fromLatin1(format).arg(QLatin1String(f.column));
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Keeps only a view of the table, so the table must outlive a Record made with Presence::All.
Record::Record(Fields fields, const http::JsonBody& body, Presence presence)
    : m_fields(fields)
    , m_partial(presence == Presence::Given)
{
    for (const Field& f : fields) {
        if (m_partial) {
            // A key sent with null counts as given, so a partial update resets that field to its
            // fallback instead of leaving it alone.
            if (!body.object().contains(QLatin1String(f.json)))
                continue;
            m_given.push_back(f);
        }
        // Each case must append exactly one value; a type without a case would shift all later
        // values against their columns.
        switch (f.type) {
        case FieldType::Text: m_values << readText(f, body); break;
        case FieldType::Image: m_values << readImage(f, body); break;
        case FieldType::Money: m_values << readMoney(f, body); break;
        case FieldType::Bool: m_values << body.boolean(QLatin1String(f.json)).value_or(false); break;
        case FieldType::Number: m_values << readNumber(f, body); break;
        case FieldType::Json: m_values << readJson(f, body); break;
        case FieldType::Gstin: m_values << readGstin(f, body); break;
        case FieldType::StateCode: m_values << readStateCode(f, body); break;
        }
    }
}

// A field that was not read gives an invalid QVariant, which is also null; use has() to tell it
// from a stored null.
QVariant Record::value(const char* json) const
{
    const Fields read = fields();
    for (size_t i = 0; i < read.size(); ++i) {
        if (qstrcmp(read[i].json, json) == 0)
            return m_values.at(qsizetype(i));
    }
    return {};
}

// The value is not checked or converted, so pass the stored form: paise for Money, not rupees.
void Record::set(const char* json, const QVariant& value)
{
    const Fields read = fields();
    for (size_t i = 0; i < read.size(); ++i) {
        if (qstrcmp(read[i].json, json) == 0)
            m_values[qsizetype(i)] = value;
    }
}

bool Record::has(const char* json) const
{
    for (const Field& f : fields()) {
        if (qstrcmp(f.json, json) == 0)
            return true;
    }
    return false;
}

QString columnList(Fields fields) { return joined(fields, "%1"); }

// Gives empty text when a partial body carried none of the fields, which leaves no valid SET list
// by itself.
QString assignmentList(Fields fields) { return joined(fields, "%1 = ?"); }

// The leading comma expects another placeholder before it: two fields give ", ?, ?".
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

double boundedNumber(const QJsonValue& value, Bound bound, const QString& label)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        // Returns before the checks below; null, arrays and objects also end as 0, by keeping the
        // initial value.
        if (!ok)
            return 0; // not numeric text: the totals read it as 0
    } else if (value.isBool()) {
        number = value.toBool() ? 1 : 0;
    }
    // Must come before the comparisons, which NaN would pass. With a reachable bound of 100, 100
    // is accepted and 100.5 refused.
    if (!std::isfinite(number))
        throw HttpError(422, QStringLiteral("%1 must be a finite number.").arg(label));
    if (number < 0)
        throw HttpError(422, QStringLiteral("%1 must not be negative.").arg(label));
    if (bound.exceededBy(number))
        throw HttpError(422, tooLarge(label, bound));
    return number;
}

bool isImageDataUrl(const QString& text)
{
    static const QLatin1String marker(";base64,");
    qsizetype start = -1;
    for (const char* type : {"data:image/png", "data:image/jpeg", "data:image/webp"}) {
        const QLatin1String prefix(type);
        // The media type matches in any case, but the marker must be lower case and follow it
        // directly, so extra parameters are refused.
        if (text.startsWith(prefix, Qt::CaseInsensitive) && QStringView(text).mid(prefix.size()).startsWith(marker))
            start = prefix.size() + marker.size();
    }
    if (start < 0)
        return false;
    // Padded Base64 comes in groups of four characters. Only length and alphabet are checked; the
    // image bytes are not decoded.
    const qsizetype length = text.size() - start;
    if (length == 0 || length % 4 != 0)
        return false;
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
