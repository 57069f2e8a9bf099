#include "db/Migrations.h"

#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// The migration scripts are compiled into the library (server/CMakeLists.txt).
static void initMigrationResources() { Q_INIT_RESOURCE(migrations); }

namespace qv::server::db {

namespace {

struct Script {
    int version = 0;
    QString name;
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

std::vector<Script> scripts(Dialect dialect)
{
    initMigrationResources();
    const QDir dir(dialect == Dialect::Sqlite ? QStringLiteral(":/migrations/sqlite") : QStringLiteral(":/migrations/postgres"));
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)_([A-Za-z0-9_-]+)\\.sql$"));
    std::vector<Script> out;
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto m = pattern.match(file);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("badly named migration ") + file, {});
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("cannot read migration ") + file, {});
        out.push_back({m.captured(1).toInt(), m.captured(2), splitStatements(QString::fromUtf8(f.readAll()))});
    }
    std::sort(out.begin(), out.end(), [](const Script& a, const Script& b) { return a.version < b.version; });
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].version == out[i - 1].version)
            throw DbError(QStringLiteral("two migrations numbered %1").arg(out[i].version), {});
    }
    return out;
}

} // namespace

void migrate(Database& db)
{
    Sql sql(db);
    const bool pg = db.dialect() == Dialect::Postgres;
    sql.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at BIGINT NOT NULL)"));
    for (const Script& script : scripts(db.dialect())) {
        Transaction tx(sql);
        // Several service processes may start together: one migrates, the others wait and skip.
        if (pg)
            sql.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7316100)"));
        if (sql.one(QStringLiteral("SELECT version FROM schema_version WHERE version = ?"), {script.version}))
            continue;
        for (const QString& statement : script.statements)
            sql.exec(statement);
        sql.exec(QStringLiteral("INSERT INTO schema_version (version, name, applied_at) VALUES (?, ?, ?)"),
                 {script.version, script.name, nowMs()});
        tx.commit();
    }
}

} // namespace qv::server::db
