#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace qv::server::db {

class Database;

// A migration script's file name: "<stamp>_<name>.sql" with a UTC date-time stamp
// ("20261215T1040_items.sql"), so that two branches cannot pick the same one. The first scripts
// were numbered ("0001_accounts.sql" … "0003_business_settings.sql") and keep their names.
struct MigrationFile {
    QString fileName;
    QString key; // "0003" or "20261215T1040": scripts run in the order of their keys
    QString name; // "business_settings"
    int number = 0; // the old numbered scripts only
};

// The scripts among `fileNames` in the order they run. Throws DbError for a name of neither form, a
// number past the old ones, or two scripts with one key.
std::vector<MigrationFile> orderMigrations(const QStringList& fileNames);

// Applies the migrations of the database's dialect (from `folder`, else the ones compiled in) that
// are not yet recorded in schema_version, each in its own transaction. A numbered script is
// recorded under its number and name, as it always was; a stamped one under the next version and
// its full stem ("20261215T1040_items"). Throws DbError on failure.
void migrate(Database& db, const QString& folder = {});

} // namespace qv::server::db
