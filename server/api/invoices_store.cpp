#include "api/invoices_store.h"

#include <QCryptographicHash>
#include <QStringList>

#include <array>

namespace qv::server::api::invoices {

namespace {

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
    if (!value.isString() || !value.toString().startsWith(QLatin1String("data:")))
        return QStringLiteral("");
    *dataUrl = value.toString();
    group.insert(QLatin1String(slot.field), QStringLiteral(""));
    payload.insert(QLatin1String(slot.group), group);
    return QString::fromLatin1(QCryptographicHash::hash(dataUrl->toUtf8(), QCryptographicHash::Sha256).toHex());
}

void putBack(QJsonObject& payload, const ImageSlot& slot, const QString& hash, const QHash<QString, QString>& images)
{
    const auto it = images.find(hash);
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
    if (wanted.isEmpty())
        return out;
    QVariantList params{accountId};
    for (const QString& h : wanted)
        params << h;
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

QJsonObject summaryPayload(const QJsonObject& payload)
{
    QJsonObject out{
        {QStringLiteral("client"), pick(payload, "client", {"name", "email", "phone"})},
        {QStringLiteral("invoice"), pick(payload, "invoice", {"number", "issueDate", "status"})},
        {QStringLiteral("payment"), pick(payload, "payment", {"upiId", "bankName"})},
    };
    for (const char* field : {"documentType", "ewayBill"}) {
        const QJsonValue v = payload.value(QLatin1String(field));
        if (!v.isNull() && !v.isUndefined())
            out.insert(QLatin1String(field), v);
    }
    return out;
}

} // namespace qv::server::api::invoices
