/*
 * Builds the lower-cased search column for items and keeps their pictures in item_images, one row
 * per account and hash. storeImage turns a data URL into the hash that imageData and
 * dropUnusedImage take back. Because dropUnusedImage keeps a picture that an item still names, it
 * must run after that item's own reference has been changed or deleted.
 */
#include "api/items_store.h"

#include <QCryptographicHash>
#include <QStringList>

namespace qv::server::api::items {

QString searchText(const QString& productName, const QString& sku, const QString& category, const QString& description,
                   const QString& barcode)
{
    // The newline keeps a one-line search from matching across two fields.
    return QStringList{productName, sku, category, description, barcode}.join(QLatin1Char('\n')).toLower();
}

QString storeImage(db::Sql& sql, qint64 accountId, const QString& dataUrl)
{
    if (dataUrl.isEmpty())
        return QStringLiteral(""); // not null: the column is NOT NULL
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(dataUrl.toUtf8(), QCryptographicHash::Sha256).toHex());
    // Storing the same picture twice leaves the first row, with its created_at.
    sql.exec(QStringLiteral("INSERT INTO item_images (account_id, hash, data_url, created_at) VALUES (?, ?, ?, ?) "
                            "ON CONFLICT (account_id, hash) DO NOTHING"),
             {accountId, hash, dataUrl, db::nowMs()});
    return hash;
}

QString imageData(db::Sql& sql, qint64 accountId, const QString& hash)
{
    if (hash.isEmpty())
        return {};
    const auto row = sql.one(QStringLiteral("SELECT data_url FROM item_images WHERE account_id = ? AND hash = ?"), {accountId, hash});
    return row ? row->value(QStringLiteral("data_url")).toString() : QString();
}

void dropUnusedImage(db::Sql& sql, qint64 accountId, const QString& hash)
{
    if (hash.isEmpty())
        return;
    sql.exec(QStringLiteral("DELETE FROM item_images WHERE account_id = ? AND hash = ? "
                            "AND NOT EXISTS (SELECT 1 FROM items WHERE account_id = ? AND image_hash = ?)"),
             {accountId, hash, accountId, hash});
}

} // namespace qv::server::api::items
