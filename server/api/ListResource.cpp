/*
 * Serves a list of per-account records over HTTP, driven by a ListResource description instead of
 * code per table. registerListResource binds each handler to a copy of that description; a handler
 * then reads the request, builds its SQL from the field table and answers JSON. Table and column
 * names come from the description and are pasted into the SQL, while request values go in as
 * positional parameters, so each parameter list must follow the order of the question marks.
 * Writes run in a transaction and answer with the row read back. Paged lists take their page from
 * the in-memory index when it has one, else from a count query and a page query.
 */
#include "api/ListResource.h"
#include "ledger/Paise.h"
#include "api/SearchIndex.h"

#include "format/Money.h"
#include "http/Http.h"

#include <QJsonArray>

#include <algorithm>
#include <stdexcept>

namespace qv::server::api {

namespace {

using http::Context;
using http::HttpError;

// The field of the default mark, or none.
const Field* defaultField(const ListResource& r)
{
    for (const Field& f : r.fields) {
        // Matched on the database column, so the JSON name of the field may differ.
        if (qstrcmp(f.column, "is_default") == 0)
            return &f;
    }
    return nullptr;
}

bool hasDefault(const ListResource& r) { return defaultField(r) != nullptr; }

// False also when the resource has no default field. A false mark leads to no makeOnlyDefault
// call, so the other records keep their marks.
bool savedAsDefault(const ListResource& r, const Record& in)
{
    const Field* f = defaultField(r);
    return f && in.value(f->json).toBool();
}

QString table(const ListResource& r) { return QString::fromLatin1(r.table); }

bool searchable(const ListResource& r) { return r.paging && !r.paging->searched.empty(); }

// ", search_text" and its value when the resource keeps one, else nothing.
QString searchColumn(const ListResource& r, const char* format)
{
    return searchable(r) ? QString::fromLatin1(format) : QString();
}

// Goes with searchColumn: both depend on searchable(), so the extra column and its extra value
// appear together or not at all. Call it right after the field values, where the SQL has the
// search_text placeholder.
void addSearchText(QVariantList& params, const ListResource& r, const Record& in)
{
    if (!searchable(r))
        return;
    QStringList texts;
    for (const char* json : r.paging->searched)
        texts << in.text(json);
    if (r.paging->alsoSearched)
        r.paging->alsoSearched(in, texts);
    params << searchText(texts);
}

// The account is part of the condition, so another account's id looks exactly like a missing one.
std::optional<db::Row> find(db::Sql& sql, const ListResource& r, qint64 accountId, qint64 id)
{
    return sql.one(QStringLiteral("SELECT id, %1 FROM %2 WHERE id = ? AND account_id = ?").arg(columnList(r.fields), table(r)),
                   {id, accountId});
}

// The record as the answer of a request: {"<itemKey>": {...}}.
void replyRecord(Context& ctx, db::Sql& sql, const ListResource& r, qint64 id, int status = 200)
{
    // Read back from the table instead of built from the request, so the answer shows what was
    // stored.
    const auto row = find(sql, r, ctx.accountId(), id);
    if (!row)
        throw HttpError(404, QString::fromUtf8(r.notFound));
    ctx.reply(status, QJsonObject{{QLatin1String(r.itemKey), rowJson(r.fields, *row)}});
}

// Runs before create and update open their transaction, so a rejected body touches no row. The
// check gets the record itself, and what it normalises is what gets stored and indexed.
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
    // Clears before it sets, so no moment between the two statements has two defaults. Call it
    // inside a transaction, or a failure in between leaves the account with none.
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
    params << in.values();
    addSearchText(params, r, in);
    params << now << now;
    // With columns a and b and a search text, the columns are account_id, a, b, search_text,
    // created_at, updated_at, and params holds six values in that order.
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO %1 (account_id, %2%3, created_at, updated_at) VALUES (?%4%5, ?, ?) RETURNING id")
                                     .arg(table(r), columnList(r.fields), searchColumn(r, ", search_text"), placeholders(r.fields),
                                          searchColumn(r, ", ?")),
                                 params);
    if (savedAsDefault(r, in))
        makeOnlyDefault(sql, r, ctx.accountId(), id);
    // Answered inside the transaction: an idempotency key is stored with its answer.
    replyRecord(ctx, sql, r, id, 201);
    tx.commit();
}

void update(Context& ctx, const ListResource& r)
{
    const qint64 id = ctx.idParam(0);
    const Record in = readRecord(ctx, r);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    QVariantList params = in.values();
    addSearchText(params, r, in);
    params << db::nowMs() << id << ctx.accountId();
    // No changed row means that the id is missing or belongs to another account; the throw leaves
    // before the commit.
    if (sql.change(QStringLiteral("UPDATE %1 SET %2%3, updated_at = ? WHERE id = ? AND account_id = ?")
                       .arg(table(r), assignmentList(r.fields), searchColumn(r, ", search_text = ?")),
                   params)
        == 0)
        throw HttpError(404, QString::fromUtf8(r.notFound));
    if (savedAsDefault(r, in))
        makeOnlyDefault(sql, r, ctx.accountId(), id);
    tx.commit();
    // Runs after the commit, so a 404 from here means the record was removed in between, not that
    // the update was undone.
    replyRecord(ctx, sql, r, id);
}

void markDefault(Context& ctx, const ListResource& r)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // Checked first because makeOnlyDefault clears the other marks even when the id matches no
    // row.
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
    // Read before the DELETE, while the mark can still be seen. Without a default column the query
    // selects a constant FALSE, so one statement serves both kinds of table.
    const auto row = sql.one(QStringLiteral("SELECT %1 AS was_default FROM %2 WHERE id = ? AND account_id = ?")
                                 .arg(defaults ? QStringLiteral("is_default") : QStringLiteral("FALSE"), table(r)),
                             {id, ctx.accountId()});
    if (!row)
        throw HttpError(404, QString::fromUtf8(r.notFound));
    sql.exec(QStringLiteral("DELETE FROM %1 WHERE id = ? AND account_id = ?").arg(table(r)), {id, ctx.accountId()});
    if (row->value(QStringLiteral("was_default")).toBool()) {
        // MIN over no rows still gives one row, holding NULL, hence the isNull test when the last
        // record went. Deleting default 3 out of 3, 5 and 8 makes 5 the default.
        const auto first = sql.one(QStringLiteral("SELECT MIN(id) AS id FROM %1 WHERE account_id = ?").arg(table(r)), {ctx.accountId()});
        if (first && !first->value(QStringLiteral("id")).isNull())
            makeOnlyDefault(sql, r, ctx.accountId(), first->value(QStringLiteral("id")).toLongLong());
    }
    tx.commit();
    ctx.reply(200, http::messageObject(QString::fromUtf8(r.deletedMessage)));
}

// A positive whole number from the query, or `fallback` when absent or not one.
qint64 positiveQuery(const Context& ctx, const char* key, qint64 fallback)
{
    // Stays false for text that is no number and for one too big for 64 bits, so both end in the
    // fallback.
    bool ok = false;
    const qint64 n = ctx.query(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : fallback;
}

// pg_trgm takes the trigrams of a LIKE pattern from its runs of letters and digits only.
bool hasWordTrigram(const QString& text)
{
    // Length of the current run: "ab-12" reaches only 2 and fails, "ab12" reaches 3 at the "1" and
    // passes.
    int run = 0;
    for (const QChar c : text) {
        run = c.isLetterOrNumber() ? run + 1 : 0;
        if (run >= 3)
            return true;
    }
    return false;
}

// The filter column's value a request selects (the default when it names none).
QString filterValue(const Context& ctx, const Paging& p)
{
    const QString value = ctx.query(QLatin1String(p.filterQuery)).trimmed();
    return value.isEmpty() ? QString::fromUtf8(p.filterDefault) : value;
}

struct Selection {
    QString from; // "FROM … WHERE …"
    QVariantList params;
    QString order = QStringLiteral("t.id DESC");
};

// The rows of the account (and filter) that a search selects: "FROM … WHERE …" and its parameters.
// Searches of three characters or more go through the trigram index: on SQLite a phrase in the
// FTS5 table, which matches exactly the texts holding the search as a substring; on PostgreSQL a
// LIKE ('%' and '_' escaped) that the GIN index serves when the search holds three letters or digits
// in a row. Other searches test the account's rows.
Selection selection(Context& ctx, const ListResource& r, const QString& search)
{
    // Needs r.paging set. The table is always aliased t, which the column list and a custom order
    // rely on.
    const Paging& p = *r.paging;
    QString where = QStringLiteral("t.account_id = ?");
    QVariantList params{ctx.accountId()};
    if (p.filterColumn) {
        where += QStringLiteral(" AND t.%1 = ?").arg(QLatin1String(p.filterColumn));
        params << filterValue(ctx, p);
    }
    if (search.isEmpty() || !searchable(r))
        return {QStringLiteral("FROM %1 t WHERE %2").arg(table(r), where), params};
    const bool sqlite = ctx.db().dialect() == db::Dialect::Sqlite;
    // SQLite's side counts code points, not UTF-16 units, since a character outside the basic
    // plane takes two units in a QString.
    if (sqlite ? search.toUcs4().size() < 3 : !hasWordTrigram(search)) {
        // No trigram to look up: a plain substring test that no index is tempted to serve (a
        // generic PostgreSQL plan would otherwise read the whole GIN index).
        params << search;
        return {QStringLiteral("FROM %1 t WHERE %2 AND %3(t.search_text, ?) > 0").arg(table(r), where, sqlite ? QStringLiteral("instr") : QStringLiteral("strpos")),
                params};
    }
    if (sqlite) {
        QString phrase = search;
        // Quoted as one FTS5 phrase with inner quotes doubled: a"b becomes "a""b". Prepended
        // because MATCH stands before the account condition in the SQL.
        params.prepend(QLatin1Char('"') + phrase.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'));
        // CROSS JOIN makes SQLite keep the written order: the text index first, then each hit's
        // row by its id.
        return {QStringLiteral("FROM %1_search s CROSS JOIN %1 t ON t.id = s.rowid WHERE s.%1_search MATCH ? AND %2").arg(table(r), where),
                params, QStringLiteral("s.rowid DESC")};
    }
    QString pattern = search;
    // Backslashes go first, or those added before % and _ would be doubled in turn. The search
    // 5%_a becomes 5\%\_a.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%")).replace(QLatin1Char('_'), QLatin1String("\\_"));
    params << QLatin1Char('%') + pattern + QLatin1Char('%');
    return {QStringLiteral("FROM %1 t WHERE %2 AND t.search_text LIKE ? ESCAPE '\\'").arg(table(r), where), params};
}

void pagedList(Context& ctx, const ListResource& r)
{
    // The cap keeps (page - 1) * pageSize far inside 64 bits, as pageSize is at most 100.
    const qint64 page = std::min<qint64>(positiveQuery(ctx, "page", 1), 1'000'000'000);
    const qint64 pageSize = std::min<qint64>(positiveQuery(ctx, "pageSize", r.paging->defaultPageSize), kMaxPageSize);
    // Lower-cased like the stored text in searchText; the two must stay alike, or a search with
    // capitals finds nothing.
    const QString search = searchable(r) ? ctx.query(QStringLiteral("q")).trimmed().toLower() : QString();
    QStringList columns{QStringLiteral("t.id AS id")};
    for (const Field& f : r.fields)
        columns << QStringLiteral("t.%1 AS %1").arg(QLatin1String(f.column));
    db::Sql sql(ctx.db());
    qint64 total = 0;
    QJsonArray out;
    QJsonObject summary;
    const SearchedTable searched{r.table, r.paging->filterColumn};
    const QString filter = r.paging->filterColumn ? filterValue(ctx, *r.paging) : QString();
    std::optional<SearchPage> hits;
    // Gives no value for a small account, which then takes the SQL path below.
    if (r.paging->versioned)
        hits = indexedPage(sql, searched, ctx.accountId(), filter, search, (page - 1) * pageSize, pageSize);
    if (hits) {
        total = hits->total;
        for (const db::Row& row : rowsById(sql, QStringLiteral("SELECT %1 FROM %2 t").arg(columns.join(QStringLiteral(", ")), table(r)), ctx.accountId(), hits->ids))
            out.append(rowJson(r.fields, row));
    } else {
        Selection sel = selection(ctx, r, search);
        if (r.paging->order)
            sel.order = QString::fromLatin1(r.paging->order);
        const QString sum = r.paging->sumColumn
            ? QStringLiteral(", %1 AS s ").arg(ledger::sumSql(sql.dialect(), QStringLiteral("t.") + QLatin1String(r.paging->sumColumn)))
            : QStringLiteral(" ");
        // An aggregate without GROUP BY always returns one row, so the result can be dereferenced
        // even when nothing matches.
        const db::Row counted = *sql.one(QStringLiteral("SELECT COUNT(*) AS n") + sum + sel.from, sel.params);
        total = counted.value(QStringLiteral("n")).toLongLong();
        if (r.paging->sumColumn)
            summary.insert(QLatin1String(r.paging->sumKey), qv::rupeesFromPaise(ledger::sumPaise(counted.value(QStringLiteral("s")))));
        // A page past the end skips the second query: with 45 records and pages of 20, page 3
        // starts at 40 and is read, page 4 starts at 60 and stays empty.
        if ((page - 1) * pageSize < total) {
            QVariantList pageParams = sel.params;
            pageParams << pageSize << (page - 1) * pageSize;
            for (const db::Row& row : sql.all(QStringLiteral("SELECT %1 %2 ORDER BY %3 LIMIT ? OFFSET ?").arg(columns.join(QStringLiteral(", ")), sel.from, sel.order),
                                              pageParams))
                out.append(rowJson(r.fields, row));
        }
    }
    // Rounds up: 45 records by 20 give (45 + 19) / 20 = 3 pages, and none give 0, raised to 1.
    const QJsonObject pagination{{QStringLiteral("page"), page},
                                 {QStringLiteral("pageSize"), pageSize},
                                 {QStringLiteral("total"), total},
                                 {QStringLiteral("totalPages"), std::max<qint64>(1, (total + pageSize - 1) / pageSize)}};
    QJsonObject answer{{QLatin1String(r.listKey), out}, {QStringLiteral("pagination"), pagination}};
    if (r.paging->sumColumn)
        answer.insert(QStringLiteral("summary"), summary);
    ctx.reply(200, answer);
}

} // namespace

// The line break keeps a search from matching across the end of one text and the start of the
// next, unless it holds a line break itself.
QString searchText(const QStringList& texts) { return texts.join(QLatin1Char('\n')).toLower(); }

void registerListResource(http::Router& router, const ListResource& resource)
{
    // Copied into each handler, which outlives this call. The copy is shallow: the strings and the
    // Paging it points to must live as long as the router.
    const ListResource r = resource;
    // The in-memory search pages newest first and sums nothing.
    if (r.paging && r.paging->versioned && (r.paging->order || r.paging->sumColumn))
        throw std::logic_error("a versioned list keeps the default order and no sum");
    const QString all = QString::fromLatin1(r.path);
    const QString one = all + QStringLiteral("/(\\d+)");
    const auto bind = [r](void (*handler)(Context&, const ListResource&)) { return [r, handler](Context& ctx) { handler(ctx, r); }; };
    router.get(all, http::Access::User, r.paging ? bind(pagedList) : bind(list));
    router.post(all, http::Access::User, bind(create));
    router.get(one, http::Access::User, bind(get));
    router.put(one, http::Access::User, bind(update));
    router.del(one, http::Access::User, bind(remove));
    if (hasDefault(r))
        router.put(one + QStringLiteral("/default"), http::Access::User, bind(markDefault));
}

} // namespace qv::server::api
