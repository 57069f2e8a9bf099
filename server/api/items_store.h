#pragma once
#include "db/Database.h"

#include <QString>

// What the item routes store besides the fields: the search text and the pictures.
namespace qv::server::api::items {

// The texts an item search looks in (name, SKU, category, description, barcode), joined and
// lower-cased into one column; a search is a plain substring test on it.
QString searchText(const QString& productName, const QString& sku, const QString& category, const QString& description,
                   const QString& barcode);

// Pictures are kept once per account under the SHA-256 of their data URL; items refer to them by
// that hash ("" for no picture).

// Stores `dataUrl` unless the account already has it; gives its hash, or "" for an empty one.
QString storeImage(db::Sql& sql, qint64 accountId, const QString& dataUrl);
// The data URL behind `hash`, or "" when none.
QString imageData(db::Sql& sql, qint64 accountId, const QString& hash);
// Deletes the picture when no item of the account refers to it any more.
void dropUnusedImage(db::Sql& sql, qint64 accountId, const QString& hash);

} // namespace qv::server::api::items
