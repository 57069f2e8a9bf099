#pragma once
#include "db/Database.h"

#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <span>
#include <vector>

namespace qv::server::http {
class JsonBody;
}

// A resource's fields as one table: JSON name, column, type, whether required, the fallback and the
// longest text accepted. The table drives the columns of SELECT/INSERT/UPDATE, the checks on a
// request body and the JSON of a stored row.
namespace qv::server::api {

// Longest texts accepted, in characters.
constexpr int kIdentifierChars = 254; // e-mail addresses, numbers, codes, identifiers
constexpr int kNameChars = 200; // names of people, businesses, banks, branches
constexpr int kLongTextChars = 4000; // addresses and notes

// Bounds of money and quantities, the same for every resource: whole paise of any amount (a price, a
// line amount, a total) stay far inside 64 bits, and so do sums of many of them. Amounts and
// quantities stay below their limit; a rate may reach it.
constexpr double kMaxRupees = 1e13;
constexpr qint64 kMaxPaise = 1'000'000'000'000'000; // kMaxRupees in paise
constexpr double kMaxQuantity = 1e9;
constexpr double kMaxTaxRate = 100; // percent

struct Bound {
    double limit;
    bool reachable = false; // the limit itself is accepted
    bool exceededBy(double magnitude) const { return reachable ? magnitude > limit : magnitude >= limit; }
};
constexpr Bound kAmountBound{kMaxRupees};
constexpr Bound kQuantityBound{kMaxQuantity};
constexpr Bound kTaxRateBound{kMaxTaxRate, true};

enum class FieldType {
    Text, // JSON text; absent or null gives the fallback
    Image, // a PNG, JPEG or WebP data URL, or empty; bounded by the body limit only
    Money, // JSON number of rupees, or absent/null/"" for none (or `fallback` rupees when set); stored as whole paise (BIGINT, NULL for none)
    Bool, // true or false; absent or null is false
    Number, // JSON number or numeric text; absent/null/"" gives `fallback` ("" for NULL); stored as DOUBLE PRECISION
    Json, // a JSON array or object, stored as compact text; absent or null gives `fallback` (JSON text)
    Gstin, // a GSTIN (pattern and check digit) or empty; stored upper case without blanks
    StateCode, // a GST State code ("29", "7" reads "07") or empty
};

struct Field {
    const char* json;
    const char* column;
    FieldType type = FieldType::Text;
    const char* label = nullptr; // names the field in messages ("Account number")
    bool required = false; // a text must not be blank, an image must be given
    int maxChars = kIdentifierChars; // texts only
    const char* fallback = ""; // stored for an absent, null or empty text
    const char* requiredMessage = nullptr; // instead of "<label> is required."
    const char* invalidMessage = nullptr; // an unreadable image, a money amount out of range
    bool numericText = false; // Money: numeric text ("12.50") is accepted as well as a number
    bool nonNegative = false; // Money, Number: below 0 is refused
    Bound bound = kAmountBound; // Money, Number: of the magnitude
};

using Fields = std::span<const Field>;

// A body's values in the order of the fields, each checked: type (422 "<json> must be …"),
// required, length and form (422 naming the field). Texts are kept as sent.
class Record {
public:
    enum class Presence {
        All, // every field: absent ones take their fallback
        Given, // only the fields the body carries (a partial update)
    };
    Record(Fields fields, const http::JsonBody& body, Presence presence = Presence::All);
    // The fields read, in table order; with Presence::Given only those the body carries.
    Fields fields() const { return m_partial ? Fields(m_given) : m_fields; }
    const QVariantList& values() const { return m_values; }
    QVariant value(const char* json) const;
    // Whether the field was read (always, unless Presence::Given and the body lacks it).
    bool has(const char* json) const;
    // Replaces the value read for a field (a normalised form); nothing when the field was not read.
    void set(const char* json, const QVariant& value);
    QString text(const char* json) const { return value(json).toString(); }

private:
    Fields m_fields;
    std::vector<Field> m_given;
    bool m_partial = false;
    QVariantList m_values;
};

// "a, b, c" over the fields' columns.
QString columnList(Fields fields);
// "a = ?, b = ?" over the fields' columns.
QString assignmentList(Fields fields);
// ", ?" once per field.
QString placeholders(Fields fields);
// A stored row as JSON: every field under its JSON name, plus "id" when the row has one.
QJsonObject rowJson(Fields fields, const db::Row& row);

// A number of a stored document (a line's quantity or rate, a discount) read the way the totals read
// it: a JSON number, numeric text, or anything else as 0. 422 "<label> …" when it is not finite, is
// below 0, or is beyond `bound`.
double boundedNumber(const QJsonValue& value, Bound bound, const QString& label);

// True when `text` is "data:image/<png|jpeg|webp>;base64,<Base64>" with a well-formed Base64 part.
bool isImageDataUrl(const QString& text);

} // namespace qv::server::api
