#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

// Typed records read from the service's JSON and written back. A record type lists its fields once
// (key, member, whether create and update bodies carry it); reading keeps the whole object as read,
// and writing starts from it, so that fields the type does not name, and values it does not change,
// go back exactly as they came.
namespace qv::api {

template <typename R>
struct Record;
template <typename R>
concept NestedRecord = std::is_base_of_v<Record<R>, R>;

// What one JSON value reads as in a member of each kind: texts as toText (numbers as their text),
// numbers as toNumber (numeric text parsed; absent, null and blank are none, or 0 for a plain
// double), booleans only from true, ids from numbers, nested records by their own fromJson.
void readValue(const QJsonValue& value, QString& out);
void readValue(const QJsonValue& value, double& out);
void readValue(const QJsonValue& value, std::optional<double>& out);
void readValue(const QJsonValue& value, bool& out);
void readValue(const QJsonValue& value, qint64& out);
void readValue(const QJsonValue& value, std::optional<qint64>& out);
void readValue(const QJsonValue& value, QJsonArray& out);
void readValue(const QJsonValue& value, QJsonObject& out);
template <NestedRecord R>
void readValue(const QJsonValue& value, R& out)
{
    out = R::fromJson(value.toObject());
}
template <typename R>
void readValue(const QJsonValue& value, QList<R>& out)
{
    out.clear();
    for (const QJsonValue& entry : value.toArray())
        out.append(R::fromJson(entry.toObject()));
}

QJsonValue writeValue(const QString& value);
QJsonValue writeValue(double value);
QJsonValue writeValue(const std::optional<double>& value); // none is null
QJsonValue writeValue(bool value);
QJsonValue writeValue(qint64 value);
QJsonValue writeValue(const std::optional<qint64>& value);
QJsonValue writeValue(const QJsonArray& value);
QJsonValue writeValue(const QJsonObject& value);
template <NestedRecord R>
QJsonValue writeValue(const R& record)
{
    return record.toJson();
}
template <typename R>
QJsonValue writeValue(const QList<R>& records)
{
    QJsonArray out;
    for (const R& r : records)
        out.append(r.toJson());
    return out;
}

// Whether a body carries a field: read-only fields (id, times) are read and written back, not sent.
enum class Sent { Yes, No };

// One field of a record type R.
template <typename R>
struct Field {
    QString key;
    Sent sent = Sent::Yes;
    std::function<void(R&, const QJsonValue&)> read;
    // The member still holds what `value` reads as.
    std::function<bool(const R&, const QJsonValue&)> unchanged;
    std::function<QJsonValue(const R&)> write;
};

template <typename R, typename M>
Field<R> field(const char* key, M R::*member, Sent sent = Sent::Yes)
{
    return Field<R>{QString::fromLatin1(key), sent, [member](R& r, const QJsonValue& v) { readValue(v, r.*member); },
                    [member](const R& r, const QJsonValue& v) {
                        M read{};
                        readValue(v, read);
                        return read == r.*member;
                    },
                    [member](const R& r) { return writeValue(r.*member); }};
}

// R derives from Record<R> (below) and lists its fields in `static const QList<Field<R>>& fields()`.
template <typename R>
R readRecord(const QJsonObject& json)
{
    R record;
    record.asRead = json;
    for (const Field<R>& f : R::fields())
        f.read(record, json.value(f.key));
    return record;
}

// A record read goes back with what it read and what has changed since; a new one (nothing read)
// with every field it names, so that a create body is whole.
template <typename R>
QJsonObject writeRecord(const R& record)
{
    QJsonObject out = record.asRead;
    const bool wasRead = !record.asRead.isEmpty();
    for (const Field<R>& f : R::fields()) {
        const auto found = out.constFind(f.key);
        const QJsonValue came = found != out.constEnd() ? found.value() : QJsonValue(QJsonValue::Undefined);
        if ((found != out.constEnd() || wasRead) && f.unchanged(record, came))
            continue; // as it came, to the letter
        out.insert(f.key, f.write(record));
    }
    return out;
}

// The keys of the fields bodies carry, in the order they are sent.
template <typename R>
QStringList bodyOrder()
{
    QStringList keys;
    for (const Field<R>& f : R::fields())
        if (f.sent == Sent::Yes)
            keys << f.key;
    return keys;
}

template <typename R>
QList<R> readRecords(const QJsonArray& array)
{
    QList<R> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array)
        out.append(R::fromJson(v.toObject()));
    return out;
}

template <typename R>
QJsonArray writeRecords(const QList<R>& records)
{
    QJsonArray out;
    for (const R& r : records)
        out.append(r.toJson());
    return out;
}

// The base of a record type R: the object as read, and fromJson/toJson through R's fields().
template <typename R>
struct Record {
    QJsonObject asRead; // the record as the service gave it

    static R fromJson(const QJsonObject& json) { return readRecord<R>(json); }
    QJsonObject toJson() const { return writeRecord(static_cast<const R&>(*this)); }
    // The field `key` as if it had never come: it reads as absent and goes back only once set.
    void forget(const QString& key)
    {
        asRead.remove(key);
        for (const Field<R>& f : R::fields())
            if (f.key == key)
                f.read(static_cast<R&>(*this), QJsonValue(QJsonValue::Undefined));
    }
    bool operator==(const Record&) const = default;
};

// The paging of a list answer: `pagination: { page, pageSize, total, totalPages }`; at least one page.
struct Paging {
    int page = 1;
    int pageSize = 0;
    int total = 0;
    int totalPages = 1;
    static Paging fromAnswer(const QJsonObject& answer);
};

// One page of a list answer: its records (`answer[listKey]`) and its paging.
template <typename R>
struct Page {
    QList<R> records;
    Paging paging;
    static Page read(const QJsonObject& answer, const QString& listKey)
    {
        return {readRecords<R>(answer.value(listKey).toArray()), Paging::fromAnswer(answer)};
    }
};

} // namespace qv::api
