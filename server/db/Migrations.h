#pragma once

namespace qv::server::db {

class Database;

// Applies the numbered migrations of the database's dialect that are not yet recorded in
// schema_version, each in its own transaction. Throws DbError on failure.
void migrate(Database& db);

} // namespace qv::server::db
