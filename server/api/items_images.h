#pragma once
#include "db/Database.h"

#include <QString>

// Item pictures, kept once per account under the SHA-256 of their data URL; items refer to them by
// that hash ("" for no picture).
namespace qv::server::api::items {

// Stores `dataUrl` unless the account already has it; gives its hash, or "" for an empty one.
QString storeImage(db::Sql& sql, qint64 accountId, const QString& dataUrl);
// The data URL behind `hash`, or "" when none.
QString imageData(db::Sql& sql, qint64 accountId, const QString& hash);
// Deletes the picture when no item of the account refers to it any more.
void dropUnusedImage(db::Sql& sql, qint64 accountId, const QString& hash);

} // namespace qv::server::api::items
