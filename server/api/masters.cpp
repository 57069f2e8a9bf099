// The category and brand lists of the signed-in account: names offered as suggestions in the item
// form. A name is unique in its list ignoring case. Renaming or deleting a name leaves the items that
// carry it as they are.
#include "api/Fields.h"
#include "api/Registry.h"
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonArray>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

// What differs between the lists; the handlers are written once and take this as a parameter.
struct Master {
    const char* path; // "/api/categories"
    const char* table; // one of our own table names, never outside input
    const char* noun; // "category", in messages
    const char* notFound;
};

// Goes into the SQL text through arg(), because a table name can't be bound to a ? placeholder;
// names and ids are bound.
QString table(const Master& m) { return QString::fromLatin1(m.table); }

QJsonObject entryJson(const db::Row& row)
{
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()}, {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()}};
}

// The trimmed name of a body (422 when blank or too long) and its case-folded key.
std::pair<QString, QString> readName(Context& ctx)
{
    // Trimmed before the length check, so spaces around the name don't count towards kNameChars.
    const QString name = ctx.body().requiredText(QStringLiteral("name"), QStringLiteral("Name")).trimmed();
    http::checkLength(name, kNameChars, QStringLiteral("Name"));
    // "Dairy" and "DAIRY" share the key "dairy" and so collide, while the name itself keeps the
    // case it was typed in.
    return {name, name.toCaseFolded()};
}

// Shared by the catch blocks of add and rename: a unique violation becomes a 409, while other
// database errors are thrown on.
[[noreturn]] void refuseDuplicate(const db::DbError& e, const Master& m, const QString& name)
{
    if (!e.isUniqueViolation())
        throw e;
    // Both values go into one arg() call, so a "%1" inside the user's name is not taken for a
    // placeholder.
    throw HttpError(409, QStringLiteral("The %1 \"%2\" already exists.").arg(QLatin1String(m.noun), name));
}

// Reads the entry back after a write, so the reply shows what the table holds.
void replyEntry(Context& ctx, db::Sql& sql, const Master& m, qint64 id, int status)
{
    const auto row = sql.one(QStringLiteral("SELECT id, name FROM %1 WHERE id = ? AND account_id = ?").arg(table(m)), {id, ctx.accountId()});
    if (!row)
        throw HttpError(404, QString::fromLatin1(m.notFound));
    ctx.reply(status, QJsonObject{{QStringLiteral("item"), entryJson(*row)}});
}

void list(Context& ctx, const Master& m)
{
    db::Sql sql(ctx.db());
    QJsonArray out;
    // Sorting by the folded key puts names in order regardless of case.
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, name FROM %1 WHERE account_id = ? ORDER BY name_key, id").arg(table(m)), {ctx.accountId()}))
        out.append(entryJson(row));
    ctx.reply(200, QJsonObject{{QStringLiteral("items"), out}});
}

void add(Context& ctx, const Master& m)
{
    const auto [name, key] = readName(ctx);
    db::Sql sql(ctx.db());
    const qint64 now = db::nowMs();
    qint64 id = 0;
    try {
        // No SELECT looks for the name first: the insert itself reports the duplicate, so two
        // simultaneous requests can't both slip past a check.
        id = sql.insert(QStringLiteral("INSERT INTO %1 (account_id, name, name_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?) RETURNING id")
                            .arg(table(m)),
                        {ctx.accountId(), name, key, now, now});
    } catch (const db::DbError& e) {
        refuseDuplicate(e, m, name);
    }
    replyEntry(ctx, sql, m, id, 201);
}

void rename(Context& ctx, const Master& m)
{
    const qint64 id = ctx.idParam(0);
    const auto [name, key] = readName(ctx);
    db::Sql sql(ctx.db());
    int changed = 0;
    try {
        // An id of another account matches no row and ends in the same 404 as an unknown id.
        // Changing only the case of a name keeps its key, so the row doesn't collide with itself.
        changed = sql.change(QStringLiteral("UPDATE %1 SET name = ?, name_key = ?, updated_at = ? WHERE id = ? AND account_id = ?").arg(table(m)),
                             {name, key, db::nowMs(), id, ctx.accountId()});
    } catch (const db::DbError& e) {
        refuseDuplicate(e, m, name);
    }
    if (changed == 0)
        throw HttpError(404, QString::fromLatin1(m.notFound));
    replyEntry(ctx, sql, m, id, 200);
}

void remove(Context& ctx, const Master& m)
{
    db::Sql sql(ctx.db());
    if (sql.change(QStringLiteral("DELETE FROM %1 WHERE id = ? AND account_id = ?").arg(table(m)), {ctx.idParam(0), ctx.accountId()}) == 0)
        throw HttpError(404, QString::fromLatin1(m.notFound));
    ctx.reply(200, http::messageObject(QStringLiteral("Deleted.")));
}

void registerMaster(http::Router& r, const Master& m)
{
    const QString all = QString::fromLatin1(m.path);
    // The digits captured here are what the handlers read as idParam(0).
    const QString one = all + QStringLiteral("/(\\d+)");
    // Copies m into the handler, because the Master passed by registerMasters is a temporary that
    // is gone when a request arrives. Its char pointers stay valid since they point to string
    // literals.
    const auto bind = [m](void (*handler)(Context&, const Master&)) { return [m, handler](Context& ctx) { handler(ctx, m); }; };
    r.get(all, Access::User, bind(list));
    r.post(all, Access::User, bind(add));
    r.put(one, Access::User, bind(rename));
    r.del(one, Access::User, bind(remove));
}

} // namespace

void registerMasters(http::Router& r)
{
    registerMaster(r, {.path = "/api/categories", .table = "categories", .noun = "category", .notFound = "Category not found"});
    registerMaster(r, {.path = "/api/brands", .table = "brands", .noun = "brand", .notFound = "Brand not found"});
}

} // namespace qv::server::api
