#include "db/Migrations.h"

#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

// The migration scripts are compiled into the library (server/CMakeLists.txt).
static void initMigrationResources() { Q_INIT_RESOURCE(migrations); }

namespace qv::server::db {

namespace {

// The numbered scripts from before the stamps; no more are added.
constexpr int kLastNumbered = 3;

struct Script {
    MigrationFile file;
    QStringList statements;
};

// Statements are separated by a ";" at the end of a line.
QStringList splitStatements(const QString& text)
{
    QStringList out;
    QString current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            if (!current.trimmed().isEmpty())
                out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

std::vector<Script> scripts(const QString& folder)
{
    const QDir dir(folder);
    std::vector<Script> out;
    for (const MigrationFile& file : orderMigrations(dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))) {
        QFile f(dir.filePath(file.fileName));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read migration ") + file.fileName, {});
        out.push_back({file, splitStatements(QString::fromUtf8(f.readAll()))});
    }
    return out;
}

// Whether the script is recorded as applied.
bool applied(Sql& sql, const MigrationFile& file)
{
    if (file.number > 0)
        return sql.one(QStringLiteral("SELECT version FROM schema_version WHERE version = ?"), {file.number}).has_value();
    return sql.one(QStringLiteral("SELECT version FROM schema_version WHERE name = ?"), {file.key + QLatin1Char('_') + file.name}).has_value();
}

void record(Sql& sql, const MigrationFile& file)
{
    if (file.number > 0) {
        sql.exec(QStringLiteral("INSERT INTO schema_version (version, name, applied_at) VALUES (?, ?, ?)"), {file.number, file.name, nowMs()});
        return;
    }
    sql.exec(QStringLiteral("INSERT INTO schema_version (version, name, applied_at) "
                            "SELECT COALESCE(MAX(version), 0) + 1, ?, ? FROM schema_version"),
             {file.key + QLatin1Char('_') + file.name, nowMs()});
}

} // namespace

std::vector<MigrationFile> orderMigrations(const QStringList& fileNames)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4}|\\d{8}T\\d{4})_([A-Za-z0-9_-]+)\\.sql$"));
    std::vector<MigrationFile> out;
    for (const QString& fileName : fileNames) {
        const auto m = pattern.match(fileName);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("badly named migration %1 (expected YYYYMMDDTHHMM_name.sql)").arg(fileName), {});
        MigrationFile file{fileName, m.captured(1), m.captured(2)};
        if (file.key.size() == 4) {
            file.number = file.key.toInt();
            if (file.number < 1 || file.number > kLastNumbered)
                throw DbError(QStringLiteral("migration %1: new migrations are named YYYYMMDDTHHMM_name.sql").arg(fileName), {});
        }
        out.push_back(file);
    }
    std::sort(out.begin(), out.end(), [](const MigrationFile& a, const MigrationFile& b) { return a.key < b.key; });
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].key == out[i - 1].key)
            throw DbError(QStringLiteral("two migrations with the key %1").arg(out[i].key), {});
    }
    return out;
}

void migrate(Database& db, const QString& folder)
{
    initMigrationResources();
    Sql sql(db);
    const bool pg = db.dialect() == Dialect::Postgres;
    const QString dir = !folder.isEmpty() ? folder
                        : pg              ? QStringLiteral(":/migrations/postgres")
                                          : QStringLiteral(":/migrations/sqlite");
    sql.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)"));
    for (const Script& script : scripts(dir)) {
        Transaction tx(sql);
        // Several service processes may start together: one migrates, the others wait and skip.
        if (pg)
            sql.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7316100)"));
        if (applied(sql, script.file))
            continue;
        for (const QString& statement : script.statements)
            sql.exec(statement);
        record(sql, script.file);
        tx.commit();
    }
}

} // namespace qv::server::db
