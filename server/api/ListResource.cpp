#include "api/ListResource.h"

#include "http/Http.h"

#include <QJsonArray>

namespace qv::server::api {

namespace {

using http::Context;
using http::HttpError;

// The field of the default mark, or none.
const Field* defaultField(const ListResource& r)
{
    for (const Field& f : r.fields) {
        if (qstrcmp(f.column, "is_default") == 0)
            return &f;
    }
    return nullptr;
}

bool hasDefault(const ListResource& r) { return defaultField(r) != nullptr; }

bool savedAsDefault(const ListResource& r, const Record& in)
{
    const Field* f = defaultField(r);
    return f && in.value(f->json).toBool();
}

QString table(const ListResource& r) { return QString::fromLatin1(r.table); }

std::optional<db::Row> find(db::Sql& sql, const ListResource& r, qint64 accountId, qint64 id)
{
    return sql.one(QStringLiteral("SELECT id, %1 FROM %2 WHERE id = ? AND account_id = ?").arg(columnList(r.fields), table(r)),
                   {id, accountId});
}

// The record as the answer of a request: {"<itemKey>": {...}}.
void replyRecord(Context& ctx, db::Sql& sql, const ListResource& r, qint64 id, int status = 200)
{
    const auto row = find(sql, r, ctx.accountId(), id);
    if (!row)
        throw HttpError(404, QString::fromUtf8(r.notFound));
    ctx.reply(status, QJsonObject{{QLatin1String(r.itemKey), rowJson(r.fields, *row)}});
}

Record readRecord(Context& ctx, const ListResource& r)
{
    Record record(r.fields, ctx.body());
    if (r.check)
        r.check(record);
    return record;
}

// Makes `id` the account's only default.
void makeOnlyDefault(db::Sql& sql, const ListResource& r, qint64 accountId, qint64 id)
{
    sql.exec(QStringLiteral("UPDATE %1 SET is_default = FALSE WHERE account_id = ? AND id <> ? AND is_default = TRUE").arg(table(r)),
             {accountId, id});
    sql.exec(QStringLiteral("UPDATE %1 SET is_default = TRUE WHERE account_id = ? AND id = ?").arg(table(r)), {accountId, id});
}

void list(Context& ctx, const ListResource& r)
{
    db::Sql sql(ctx.db());
    QJsonArray out;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, %1 FROM %2 WHERE account_id = ? ORDER BY id").arg(columnList(r.fields), table(r)),
                                      {ctx.accountId()}))
        out.append(rowJson(r.fields, row));
    ctx.reply(200, QJsonObject{{QLatin1String(r.listKey), out}});
}

void get(Context& ctx, const ListResource& r)
{
    db::Sql sql(ctx.db());
    replyRecord(ctx, sql, r, ctx.idParam(0));
}

void create(Context& ctx, const ListResource& r)
{
    const Record in = readRecord(ctx, r);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const qint64 now = db::nowMs();
    QVariantList params{ctx.accountId()};
    params << in.values() << now << now;
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO %1 (account_id, %2, created_at, updated_at) VALUES (?%3, ?, ?) RETURNING id")
                                     .arg(table(r), columnList(r.fields), placeholders(r.fields)),
                                 params);
    if (savedAsDefault(r, in))
        makeOnlyDefault(sql, r, ctx.accountId(), id);
    tx.commit();
    replyRecord(ctx, sql, r, id, 201);
}

void update(Context& ctx, const ListResource& r)
{
    const qint64 id = ctx.idParam(0);
    const Record in = readRecord(ctx, r);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    QVariantList params = in.values();
    params << db::nowMs() << id << ctx.accountId();
    if (sql.change(QStringLiteral("UPDATE %1 SET %2, updated_at = ? WHERE id = ? AND account_id = ?").arg(table(r), assignmentList(r.fields)),
                   params)
        == 0)
        throw HttpError(404, QString::fromUtf8(r.notFound));
    if (savedAsDefault(r, in))
        makeOnlyDefault(sql, r, ctx.accountId(), id);
    tx.commit();
    replyRecord(ctx, sql, r, id);
}

void markDefault(Context& ctx, const ListResource& r)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    if (!find(sql, r, ctx.accountId(), id))
        throw HttpError(404, QString::fromUtf8(r.notFound));
    makeOnlyDefault(sql, r, ctx.accountId(), id);
    tx.commit();
    replyRecord(ctx, sql, r, id);
}

void remove(Context& ctx, const ListResource& r)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const bool defaults = hasDefault(r);
    const auto row = sql.one(QStringLiteral("SELECT %1 AS was_default FROM %2 WHERE id = ? AND account_id = ?")
                                 .arg(defaults ? QStringLiteral("is_default") : QStringLiteral("FALSE"), table(r)),
                             {id, ctx.accountId()});
    if (!row)
        throw HttpError(404, QString::fromUtf8(r.notFound));
    sql.exec(QStringLiteral("DELETE FROM %1 WHERE id = ? AND account_id = ?").arg(table(r)), {id, ctx.accountId()});
    if (row->value(QStringLiteral("was_default")).toBool()) {
        const auto first = sql.one(QStringLiteral("SELECT MIN(id) AS id FROM %1 WHERE account_id = ?").arg(table(r)), {ctx.accountId()});
        if (first && !first->value(QStringLiteral("id")).isNull())
            makeOnlyDefault(sql, r, ctx.accountId(), first->value(QStringLiteral("id")).toLongLong());
    }
    tx.commit();
    ctx.reply(200, http::messageObject(QString::fromUtf8(r.deletedMessage)));
}

} // namespace

void registerListResource(http::Router& router, const ListResource& resource)
{
    const ListResource r = resource;
    const QString all = QString::fromLatin1(r.path);
    const QString one = all + QStringLiteral("/(\\d+)");
    const auto bind = [r](void (*handler)(Context&, const ListResource&)) { return [r, handler](Context& ctx) { handler(ctx, r); }; };
    router.get(all, http::Access::User, bind(list));
    router.post(all, http::Access::User, bind(create));
    router.get(one, http::Access::User, bind(get));
    router.put(one, http::Access::User, bind(update));
    router.del(one, http::Access::User, bind(remove));
    if (hasDefault(r))
        router.put(one + QStringLiteral("/default"), http::Access::User, bind(markDefault));
}

} // namespace qv::server::api
