#pragma once
#include "db/Database.h"

#include <QString>

// Helpers shared by the business settings resources (company profile, bank accounts, signatures).
namespace qv::server::api::settings {

// True when `text` is "data:image/<type>;base64,<Base64>" with a well-formed Base64 part.
bool isImageDataUrl(const QString& text);

// Records of which at most one per account is the default (bank accounts, signatures). `table` is
// one of our own table names, never outside input.
//
// Makes `id` the account's only default.
void makeOnlyDefault(db::Sql& sql, const char* table, qint64 accountId, qint64 id);
// After the default was deleted: the first remaining record (lowest id) becomes the default, so an
// account that keeps any record keeps a default to print. Does nothing when none remains.
void promoteFirst(db::Sql& sql, const char* table, qint64 accountId);
// Deletes one record of the account; false when it has no such record. Deleting the default
// promotes the first remaining one.
bool deleteRecord(db::Sql& sql, const char* table, qint64 accountId, qint64 id);

} // namespace qv::server::api::settings
