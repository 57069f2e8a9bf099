/*
 * Splits a billing document into parts stored apart and joins them again: image data URLs go to
 * document_images under their hash, and a short record of the document is kept as ready JSON text
 * in its invoices row. On a save, takeOutImages strips the payload and writeSummary builds the
 * record from summaryPayload, appendRecordText and searchText; it only updates, so the row must
 * exist by then. On a read, imagesByHash fetches the images that putBackImages sets into the
 * payload, and withExpiredEway corrects the e-way bill's status in what is returned, without
 * storing it.
 */
#include "api/invoices_store.h"
#include "api/payments.h"

#include "integrations/Gsp.h"

#include <QJsonDocument>

#include <QCryptographicHash>
#include <QStringList>

#include <array>
#include <cstring>
#include <string_view>

namespace qv::server::api::invoices {

namespace {

// Where an image sits in a payload: a top-level object and the string field inside it. Taking out
// and putting back share these constants, so both directions touch the same field.
struct ImageSlot {
    const char* group;
    const char* field;
};
constexpr ImageSlot kLogo{"company", "logoUrl"};
constexpr ImageSlot kSignature{"signature", "imageData"};

// Takes the data URL out of its slot; gives its hash, or "" when the slot holds none.
QString takeOut(QJsonObject& payload, const ImageSlot& slot, QString* dataUrl)
{
    QJsonObject group = payload.value(QLatin1String(slot.group)).toObject();
    const QJsonValue value = group.value(QLatin1String(slot.field));
    // An ordinary link or an empty text stays in the payload and gives no hash, so putBack later
    // leaves it alone.
    if (!value.isString() || !value.toString().startsWith(QLatin1String("data:")))
        return QStringLiteral("");
    *dataUrl = value.toString();
    group.insert(QLatin1String(slot.field), QStringLiteral(""));
    // `group` is a copy; without this insert the payload would keep the image.
    payload.insert(QLatin1String(slot.group), group);
    // The hash covers the whole data URL, media type included, so equal text is what makes two
    // images one.
    return QString::fromLatin1(QCryptographicHash::hash(dataUrl->toUtf8(), QCryptographicHash::Sha256).toHex());
}

void putBack(QJsonObject& payload, const ImageSlot& slot, const QString& hash, const QHash<QString, QString>& images)
{
    const auto it = images.find(hash);
    // A slot with no hash, or whose image was not found, stays as it was stored instead of failing
    // the read.
    if (hash.isEmpty() || it == images.end())
        return;
    QJsonObject group = payload.value(QLatin1String(slot.group)).toObject();
    group.insert(QLatin1String(slot.field), *it);
    payload.insert(QLatin1String(slot.group), group);
}

// The named fields of one group; null and missing ones are left out.
QJsonObject pick(const QJsonObject& payload, const char* group, std::initializer_list<const char*> fields)
{
    const QJsonObject from = payload.value(QLatin1String(group)).toObject();
    QJsonObject out;
    for (const char* field : fields) {
        const QJsonValue v = from.value(QLatin1String(field));
        // Only null and missing values are dropped; false, 0 and "" are kept.
        if (!v.isNull() && !v.isUndefined())
            out.insert(QLatin1String(field), v);
    }
    return out;
}

} // namespace

StoredPayload takeOutImages(db::Sql& sql, qint64 accountId, QJsonObject payload)
{
    StoredPayload out;
    std::array<QString, 2> data;
    out.logoHash = takeOut(payload, kLogo, &data[0]);
    out.signatureHash = takeOut(payload, kSignature, &data[1]);
    // In hash order: concurrent saves of documents sharing images then wait on them in one order.
    std::array<std::pair<QString, QString>, 2> images{{{out.logoHash, data[0]}, {out.signatureHash, data[1]}}};
    std::sort(images.begin(), images.end());
    for (const auto& [hash, dataUrl] : images) {
        if (hash.isEmpty())
            continue;
        // The hash stands for the content, so a conflict means the image is already there and its
        // first row stays. This also covers a logo and signature that are the same picture: the
        // second insert does nothing.
        sql.exec(QStringLiteral("INSERT INTO document_images (account_id, hash, data_url, created_at) VALUES (?, ?, ?, ?) "
                                "ON CONFLICT (account_id, hash) DO NOTHING"),
                 {accountId, hash, dataUrl, db::nowMs()});
    }
    out.payload = std::move(payload);
    return out;
}

QHash<QString, QString> imagesByHash(db::Sql& sql, qint64 accountId, const QStringList& hashes)
{
    QHash<QString, QString> out;
    QStringList wanted = hashes;
    wanted.removeAll(QString());
    wanted.removeAll(QStringLiteral(""));
    wanted.removeDuplicates();
    // Without this an empty list would produce "IN ()", which PostgreSQL rejects.
    if (wanted.isEmpty())
        return out;
    // The account goes first because its placeholder precedes the list in the query.
    QVariantList params{accountId};
    for (const QString& h : wanted)
        params << h;
    // Three hashes give "?,?,?"; only the marks are spliced into the SQL, the hashes themselves
    // are bound.
    const QString marks = QStringList(wanted.size(), QStringLiteral("?")).join(QLatin1Char(','));
    for (const db::Row& row : sql.all(QStringLiteral("SELECT hash, data_url FROM document_images WHERE account_id = ? AND hash IN (%1)").arg(marks), params))
        out.insert(row.value(QStringLiteral("hash")).toString(), row.value(QStringLiteral("data_url")).toString());
    return out;
}

QJsonObject putBackImages(QJsonObject payload, const QString& logoHash, const QString& signatureHash, const QHash<QString, QString>& images)
{
    putBack(payload, kLogo, logoHash, images);
    putBack(payload, kSignature, signatureHash, images);
    return payload;
}

QJsonObject summaryPayload(const QJsonObject& payload, const QString& number)
{
    // The client's name and the status are the record's clientName and status, which the save
    // derives from exactly these fields; the number likewise when it is the one saved under.
    QJsonObject invoice = pick(payload, "invoice", {"number", "issueDate", "originalNumber"});
    // Saved under "INV-7", a payload number "INV-7" is dropped as a repeat, while "INV-07" is kept
    // because it differs.
    if (invoice.value(QLatin1String("number")).toString() == number)
        invoice.remove(QStringLiteral("number"));
    QJsonObject out{
        {QStringLiteral("client"), pick(payload, "client", {"email", "phone"})},
        {QStringLiteral("invoice"), invoice},
        {QStringLiteral("payment"), pick(payload, "payment", {"upiId", "bankName"})},
    };
    // Unlike the three groups above, which are present even when empty, these two keys appear only
    // when they have a value.
    for (const char* field : {"documentType", "ewayBill"}) {
        const QJsonValue v = payload.value(QLatin1String(field));
        if (!v.isNull() && !v.isUndefined())
            out.insert(QLatin1String(field), v);
    }
    return out;
}

QJsonObject withExpiredEway(QJsonObject payload, qint64 nowMs)
{
    QJsonObject eway = payload.value(QLatin1String("ewayBill")).toObject();
    if (!integrations::ewayExpired(eway, nowMs))
        return payload;
    eway.insert(QStringLiteral("status"), QStringLiteral("expired"));
    payload.insert(QStringLiteral("ewayBill"), eway);
    return payload;
}

// Looks for the word with both its quotes anywhere in the text, so true is only a hint: another
// field with that value matches too, and the caller still has to parse and check.
bool mayHaveGeneratedEway(QByteArrayView json)
{
    // A scan for the rare first letter of "generated": most records have no bill, and lists run
    // this on every record.
    static constexpr std::string_view kTail = "enerated\"";
    const char* const begin = json.data();
    const char* const end = begin + json.size();
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, 'g', static_cast<size_t>(end - p)))); ++p) {
        // The length is checked before the compare, so neither the look back at the opening quote
        // nor the look ahead leaves the text.
        if (p > begin && p[-1] == '"' && static_cast<size_t>(end - p - 1) >= kTail.size() && std::memcmp(p + 1, kTail.data(), kTail.size()) == 0)
            return true;
    }
    return false;
}

QByteArray withExpiredEway(const QByteArray& json, bool isRecord, qint64 nowMs)
{
    if (!mayHaveGeneratedEway(json))
        return json;
    QJsonObject object = QJsonDocument::fromJson(json).object();
    const QJsonObject payload = isRecord ? object.value(QLatin1String("payload")).toObject() : object;
    // Checked before anything is rewritten, so a text whose bill is still valid comes back byte
    // for byte.
    if (!integrations::ewayExpired(payload.value(QLatin1String("ewayBill")).toObject(), nowMs))
        return json;
    if (!isRecord)
        return QJsonDocument(withExpiredEway(payload, nowMs)).toJson(QJsonDocument::Compact);
    // Parsing sorts the keys, so a rewritten record no longer starts with "payload" as
    // appendRecordText writes it; readers must go by key, not by position.
    object.insert(QStringLiteral("payload"), withExpiredEway(payload, nowMs));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString searchText(const QString& number, const QString& clientName, const QJsonObject& payload)
{
    const QJsonValue phone = payload.value(QLatin1String("client")).toObject().value(QLatin1String("phone"));
    // A phone may be stored as a JSON number. With 17 digits 9876543210 stays searchable as typed;
    // the default precision would give 9.87654e+09.
    const QString phoneText = phone.isString() ? phone.toString() : phone.isDouble() ? QString::number(phone.toDouble(), 'g', 17) : QString();
    return (number + QLatin1Char(' ') + clientName + QLatin1Char(' ') + phoneText).toLower();
}

// The stored text is a snapshot of `saved`: a later change of the status, total or client name
// does not show in it until it is written again. The balance is included only if `saved` carries
// settled_paise.
void writeSummary(db::Sql& sql, qint64 accountId, const QString& number, const QJsonObject& payload, db::Row saved)
{
    // appendRecordText takes the number from the row, so it is set here to the one saved under.
    saved.insert(QStringLiteral("invoice_number"), number);
    QByteArray record;
    appendRecordText(record, saved, QJsonDocument(summaryPayload(payload, number)).toJson(QJsonDocument::Compact));
    sql.change(QStringLiteral("UPDATE invoices SET summary = ?, search_text = ? WHERE account_id = ? AND invoice_number = ?"),
               {QString::fromUtf8(record), searchText(number, saved.value(QStringLiteral("client_name")).toString(), payload), accountId, number});
}

namespace {

void appendJsonString(QByteArray& out, const QString& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Works on UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so they match
    // none of the escapes and pass through unchanged.
    for (const char c : text.toUtf8()) {
        // Where char is signed, such bytes would be negative and be taken for control characters
        // below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Whole paise as rupees the way a JSON number of them reads: 4131, 104.99, 0.5.
void appendRupees(QByteArray& out, qint64 paise)
{
    // The sign is written first because -50 / 100 is 0 and would lose it; -50 paise become "-0.5".
    if (paise < 0) {
        out += '-';
        paise = -paise;
    }
    out += QByteArray::number(paise / 100);
    const int fraction = static_cast<int>(paise % 100);
    if (fraction == 0)
        return;
    out += '.';
    // The tens digit is written even when 0, and a final 0 is left off: 4105 gives "41.05", 4150
    // gives "41.5".
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10)
        out += static_cast<char>('0' + fraction % 10);
}

// Zero-padded to `width`, which must not exceed the 8-byte buffer: 7 at width 3 gives "007". The
// value must not be negative, and digits beyond the width are cut off.
void appendDigits(QByteArray& out, qint64 value, int width)
{
    char buf[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        buf[i] = static_cast<char>('0' + value % 10);
    out.append(buf, width);
}

} // namespace

void appendIsoTime(QByteArray& out, qint64 ms)
{
    if (ms < 0 || ms >= 253402300800000LL) { // outside years 1970–9999: the general formatter
        out += db::isoTime(ms).toString().toLatin1();
        return;
    }
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
    const qint64 z = ms / 86400000 + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. For 2026-04-20, z is 740031, so era is 5 and doe 9546; then yoe is 26 and doy 50.
    const qint64 era = z / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March: doy 50 gives mp 1, hence day 20 and month 4.
    const qint64 mp = (5 * doy + 2) / 153;
    const qint64 day = doy - (153 * mp + 2) / 5 + 1;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const qint64 inDay = ms % 86400000;
    appendDigits(out, year, 4);
    out += '-';
    appendDigits(out, month, 2);
    out += '-';
    appendDigits(out, day, 2);
    out += 'T';
    appendDigits(out, inDay / 3600000, 2);
    out += ':';
    appendDigits(out, inDay / 60000 % 60, 2);
    out += ':';
    appendDigits(out, inDay / 1000 % 60, 2);
    out += '.';
    appendDigits(out, inDay % 1000, 3);
    out += 'Z';
}

// `payload` must be one complete JSON value, since it is neither checked nor escaped; an empty one
// would break the record.
void appendRecordText(QByteArray& out, const db::Row& row, QByteArrayView payload)
{
    out += "{\"payload\":";
    out += payload;
    out += ",\"clientName\":";
    appendJsonString(out, row.value(QStringLiteral("client_name")).toString());
    out += ",\"createdAt\":\"";
    appendIsoTime(out, row.value(QStringLiteral("created_at")).toLongLong());
    out += "\",\"invoiceNumber\":";
    appendJsonString(out, row.value(QStringLiteral("invoice_number")).toString());
    out += ",\"status\":";
    appendJsonString(out, row.value(QStringLiteral("status")).toString());
    out += ",\"total\":";
    appendRupees(out, row.value(QStringLiteral("total_paise")).toLongLong());
    out += ",\"updatedAt\":\"";
    appendIsoTime(out, row.value(QStringLiteral("updated_at")).toLongLong());
    out += '"';
    // Tests that the column was selected, not its value, so a document with nothing settled still
    // shows its balance.
    if (row.contains(QStringLiteral("settled_paise"))) {
        const payments::Balance balance = payments::rowBalance(row);
        out += ",\"amountPaid\":";
        appendRupees(out, balance.paidPaise);
        out += ",\"balanceDue\":";
        appendRupees(out, balance.duePaise);
    }
    if (const QString notes = row.value(QStringLiteral("adjusted_by")).toString(); !notes.isEmpty()) {
        out += ",\"adjustedBy\":";
        appendJsonString(out, notes);
    }
    out += '}';
}

} // namespace qv::server::api::invoices
