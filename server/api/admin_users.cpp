// The administrator's view of the accounts: the summary, the users list, status, menu permissions
// and deletion of an account with everything it holds.
#include "api/Registry.h"
#include "api/admin_common.h"
#include "auth/Accounts.h"
#include "db/Database.h"
#include "format/Money.h"
#include "http/Http.h"
#include "ledger/Figures.h"
#include "ledger/Paise.h"
#include "rules/MenuKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

// Both trends use this length, so their labels name the same days, ending today.
constexpr int kTrendDays = 7;

// The statement must name its result n. It must also be a COUNT without GROUP BY, which yields a
// row even when nothing matches, because the row is read without a test.
qint64 count(db::Sql& sql, const QString& statement, const QVariantList& params = {})
{
    return sql.one(statement, params)->value(QStringLiteral("n")).toLongLong();
}

// Billing documents other than quotations count as invoices.
const QString kInvoiceCount = QStringLiteral("SELECT COUNT(*) AS n FROM invoices WHERE document_type <> 'quotation'");

// `money` says what the values are: paise are turned into rupees, while counts go out unchanged.
QJsonArray trend(const std::vector<admin::DayTotal>& days, bool money)
{
    QJsonArray out;
    for (const admin::DayTotal& d : days)
        out.append(QJsonObject{{QStringLiteral("label"), d.label},
                               {QStringLiteral("total"), money ? QJsonValue(qv::rupeesFromPaise(d.value)) : QJsonValue(d.value)}});
    return out;
}

// The figures on the administrator's front page, covering all accounts. Each is calculated afresh
// on every request.
void summary(Context& ctx)
{
    db::Sql sql(ctx.db());
    // The populations of the lists beside the figures: every account of the users list (administrators
    // included), every party of the customer directory, every document of the users' "invoices".
    const qint64 users = count(sql, QStringLiteral("SELECT COUNT(*) AS n FROM users"));
    const qint64 active = count(sql, QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE is_active = TRUE"));
    // Revenue is added up in whole paise over all accounts and turned into rupees once, at the
    // end, so no rounding builds up per account.
    ledger::PaiseSum revenue;
    for (const auto& [account, paise] : admin::revenueByAccount(sql))
        revenue += paise;
    const qint64 rewards = ledger::sumPaise(
        sql.one(QStringLiteral("SELECT %1 AS n FROM sales_rewards").arg(ledger::sumSql(sql.dialect(), QStringLiteral("amount_paise"))))->value(QStringLiteral("n")));
    // Inactive accounts are derived, not counted: with 12 users of whom 9 are active, the answer
    // is 3.
    const QJsonObject totals{{QStringLiteral("totalUsers"), users},
                             {QStringLiteral("activeUsers"), active},
                             {QStringLiteral("inactiveUsers"), users - active},
                             {QStringLiteral("totalRevenue"), qv::rupeesFromPaise(revenue.value())},
                             {QStringLiteral("totalGstCollected"), qv::rupeesFromPaise(ledger::gstCollected(sql))},
                             {QStringLiteral("totalRewardsPaid"), qv::rupeesFromPaise(rewards)},
                             {QStringLiteral("totalInvoices"), count(sql, kInvoiceCount)},
                             {QStringLiteral("totalCustomers"), count(sql, QStringLiteral("SELECT COUNT(*) AS n FROM customers"))}};
    ctx.reply(200, QJsonObject{{QStringLiteral("summary"), totals},
                               {QStringLiteral("revenueTrend"), trend(admin::revenueByDay(sql, ctx, kTrendDays), true)},
                               {QStringLiteral("userTrend"), trend(admin::newUsersByDay(sql, ctx, kTrendDays), false)}});
}

// Ends after the join with a space, so callers append their own WHERE. The counts are subqueries
// because joining invoices, customers and items together would multiply the rows of each user. The
// LEFT JOIN keeps users who have no sales member. Quotations are left out of invoice_count just as
// in kInvoiceCount, so the list and the summary agree.
const QString kUserSelect = QStringLiteral(
    "SELECT u.id, u.full_name, u.email, u.phone, u.role, u.is_active, u.menu_permissions, u.company_name, u.trade_brand_name, "
    "u.last_login_at, u.created_at, m.full_name AS member_name, m.email AS member_email, m.phone AS member_phone, "
    "(SELECT COUNT(*) FROM invoices i WHERE i.account_id = u.id AND i.document_type <> 'quotation') AS invoice_count, "
    "(SELECT COUNT(*) FROM customers c WHERE c.account_id = u.id) AS customer_count, "
    "(SELECT COUNT(*) FROM items t WHERE t.account_id = u.id) AS item_count "
    "FROM users u LEFT JOIN sales_members m ON m.id = u.sales_member_id ");

// `revenue` is worked out once by the caller for all accounts and only looked up here, so a page
// of users doesn't repeat the calculation per row. An account missing from the map has no sales
// and shows 0. The row must come from kUserSelect. Stored menu permissions that are empty or not a
// JSON array give an empty list.
QJsonObject adminUserJson(const std::map<qint64, qint64>& revenue, const db::Row& row)
{
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString(); };
    const qint64 id = row.value(QStringLiteral("id")).toLongLong();
    QJsonObject out{
        {QStringLiteral("id"), id},
        {QStringLiteral("fullName"), text("full_name")},
        {QStringLiteral("companyName"), text("company_name")},
        {QStringLiteral("tradeBrandName"), text("trade_brand_name")},
        {QStringLiteral("email"), text("email")},
        {QStringLiteral("phone"), text("phone")},
        {QStringLiteral("salesMemberName"), text("member_name")},
        {QStringLiteral("salesMemberEmail"), text("member_email")},
        {QStringLiteral("salesMemberPhone"), text("member_phone")},
        {QStringLiteral("isActive"), row.value(QStringLiteral("is_active")).toBool()},
        {QStringLiteral("role"), text("role")},
        {QStringLiteral("invoiceCount"), row.value(QStringLiteral("invoice_count")).toLongLong()},
        {QStringLiteral("customerCount"), row.value(QStringLiteral("customer_count")).toLongLong()},
        {QStringLiteral("itemCount"), row.value(QStringLiteral("item_count")).toLongLong()},
        {QStringLiteral("menuPermissions"), QJsonDocument::fromJson(text("menu_permissions").toUtf8()).array()},
        {QStringLiteral("revenue"), qv::rupeesFromPaise(revenue.contains(id) ? revenue.at(id) : 0)},
        {QStringLiteral("createdAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("created_at"))))},
    };
    // The field is left out altogether for a user who has never signed in, rather than sent as
    // null.
    if (!row.value(QStringLiteral("last_login_at")).isNull())
        out.insert(QStringLiteral("lastLoginAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("last_login_at")))));
    return out;
}

// Reads the user as the list does, so the changing routes answer with the same object the list
// shows.
db::Row findUser(db::Sql& sql, qint64 id)
{
    const auto row = sql.one(kUserSelect + QStringLiteral("WHERE u.id = ?"), {id});
    if (!row)
        throw HttpError(404, QStringLiteral("User not found."));
    return *row;
}

// The search covers the user's own names, e-mail and phone, and also the name of the sales member,
// so one search can find everyone a member brought in.
void listUsers(Context& ctx)
{
    const admin::PageRequest page = admin::pageRequest(ctx);
    QVariantList params;
    const QString where = QStringLiteral("WHERE ")
        + admin::searchCondition({QStringLiteral("u.full_name"), QStringLiteral("u.company_name"), QStringLiteral("u.trade_brand_name"),
                                  QStringLiteral("u.email"), QStringLiteral("u.phone"), QStringLiteral("m.full_name")},
                                 page.search, params);
    db::Sql sql(ctx.db());
    // The join is needed although only users are counted, because the search condition names
    // m.full_name. This must run before the page size and offset join `params`.
    const qint64 total = count(sql, QStringLiteral("SELECT COUNT(*) AS n FROM users u LEFT JOIN sales_members m ON m.id = u.sales_member_id ") + where, params);
    QJsonArray users;
    if (page.offset() < total) {
        params << page.pageSize << page.offset();
        // The revenue of all accounts is calculated only when the page has rows to show; a page
        // past the end skips it.
        const std::map<qint64, qint64> revenue = admin::revenueByAccount(sql);
        // The id settles the order of users created at the same moment, so paging neither repeats
        // nor drops one.
        for (const db::Row& row : sql.all(kUserSelect + where + QStringLiteral(" ORDER BY u.created_at DESC, u.id DESC LIMIT ? OFFSET ?"), params))
            users.append(adminUserJson(revenue, row));
    }
    ctx.reply(200, QJsonObject{{QStringLiteral("users"), users}, {QStringLiteral("pagination"), admin::pagination(page, total)}});
}

void setStatus(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const std::optional<bool> active = ctx.body().boolean(QStringLiteral("isActive"));
    if (!active)
        throw HttpError(422, QStringLiteral("isActive must be true or false."));
    // Refused whichever status is asked for, so administrators can't shut themselves out by
    // switching off the account they are signed in with.
    if (id == ctx.accountId())
        throw HttpError(403, QStringLiteral("You cannot change the status of your own admin account."));
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // No changed row means no such user. Setting the status a user already has still matches the
    // row, so repeating a request succeeds.
    if (sql.change(QStringLiteral("UPDATE users SET is_active = ?, updated_at = ? WHERE id = ?"), {*active, db::nowMs(), id}) == 0)
        throw HttpError(404, QStringLiteral("User not found."));
    // Ending the sessions shares the transaction with the status change, so a user isn't left
    // switched off but still signed in. Activating leaves sessions alone.
    if (!*active)
        auth::endSessionsByAdministrator(sql, id); // signed out everywhere at once
    // Committed before the answer is built, so the revenue calculation over all accounts doesn't
    // keep the transaction open. The user is read again afterwards and shows the new status.
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("message"), *active ? QStringLiteral("User activated.") : QStringLiteral("User deactivated.")},
                               {QStringLiteral("user"), adminUserJson(admin::revenueByAccount(sql), findUser(sql, id))}});
}

// The permission list of a request: known keys only, each once, in the order sent, at least one.
QStringList requestedPermissions(Context& ctx)
{
    // Three cases are refused with 422: a value that isn't a list, a key the menus don't know, and
    // a list that ends up empty. One unknown key refuses the whole request instead of being
    // dropped.
    const auto list = ctx.body().textList(QStringLiteral("menuPermissions"));
    if (!list)
        throw HttpError(422, QStringLiteral("menuPermissions must be a list of menu keys."));
    QStringList keys;
    for (const QString& key : *list) {
        // The unknown key is cut to 40 characters so that a long one can't fill the message.
        if (!menus::isKey(key))
            throw HttpError(422, QStringLiteral("Unknown menu \"%1\".").arg(key.left(40)));
        // The first occurrence decides the place: keys A, B, A are kept as A, B.
        if (!keys.contains(key))
            keys << key;
    }
    if (keys.isEmpty())
        throw HttpError(422, QStringLiteral("Select at least one menu for the user."));
    return keys;
}

// The new list replaces the stored one entirely, so a key that isn't sent is taken away. The list
// is checked before the transaction opens.
void setPermissions(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const QStringList keys = requestedPermissions(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // The role is read in the same transaction as the update. It decides between 404 for a missing
    // user and 403 for an administrator, and it means the update below needs no check of its row
    // count.
    const auto target = sql.one(QStringLiteral("SELECT role FROM users WHERE id = ?"), {id});
    if (!target)
        throw HttpError(404, QStringLiteral("User not found."));
    if (target->value(QStringLiteral("role")).toString() == QLatin1String("admin"))
        throw HttpError(403, QStringLiteral("An administrator's menus cannot be changed."));
    // Stored as a compact JSON array in a text column, the form adminUserJson parses when it shows
    // the user.
    const QByteArray stored = QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact);
    sql.exec(QStringLiteral("UPDATE users SET menu_permissions = ?, updated_at = ? WHERE id = ?"), {QString::fromUtf8(stored), db::nowMs(), id});
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Menu access saved.")},
                               {QStringLiteral("user"), adminUserJson(admin::revenueByAccount(sql), findUser(sql, id))}});
}

// Tables whose rows belong to an account (an account_id or user_id column), from the catalogue.
QStringList accountTables(db::Sql& sql)
{
    // Asking the catalogue means that a new table with an account_id or user_id column is covered
    // without a change here. Both statements return the same columns t and c. SQLite's virtual
    // tables are left out by their CREATE text; the other branch takes base tables of the current
    // schema only, which leaves out views. A table with both columns appears twice, once for each.
    const QString statement = sql.dialect() == db::Dialect::Sqlite
        ? QStringLiteral("SELECT m.name AS t, p.name AS c FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                         "WHERE m.type = 'table' AND m.sql NOT LIKE 'CREATE VIRTUAL%' AND p.name IN ('account_id', 'user_id') ORDER BY m.name")
        : QStringLiteral("SELECT c.table_name AS t, c.column_name AS c FROM information_schema.columns c JOIN information_schema.tables t "
                         "ON t.table_schema = c.table_schema AND t.table_name = c.table_name AND t.table_type = 'BASE TABLE' "
                         "WHERE c.table_schema = current_schema() AND c.column_name IN ('account_id', 'user_id') ORDER BY c.table_name");
    QStringList out;
    for (const db::Row& row : sql.all(statement))
        out << row.value(QStringLiteral("t")).toString() + QLatin1Char('.') + row.value(QStringLiteral("c")).toString();
    return out;
}

// Removes the account in one transaction: its sessions, the user row, then whatever rows still
// carry its id. Failing at any step leaves before the commit.
void deleteUser(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    if (id == ctx.accountId())
        throw HttpError(403, QStringLiteral("You cannot delete your own admin account."));
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    auth::endSessionsByAdministrator(sql, id);
    // The user row goes before the sweep below, so rows written by triggers during this delete are
    // still caught by it. An unknown id stops here with 404.
    if (sql.change(QStringLiteral("DELETE FROM users WHERE id = ?"), {id}) == 0)
        throw HttpError(404, QStringLiteral("User not found."));
    // Tables that reference users go with it; the others (and rows their triggers wrote) go here.
    for (const QString& tableColumn : accountTables(sql)) {
        // Splits at the first dot: "invoices.account_id" gives the table invoices and the column
        // account_id. Names can't be bound as parameters, so they are put into the text; they come
        // from the database's own catalogue, and the id is bound.
        const QString table = tableColumn.section(QLatin1Char('.'), 0, 0);
        const QString column = tableColumn.section(QLatin1Char('.'), 1);
        sql.exec(QStringLiteral("DELETE FROM \"%1\" WHERE %2 = ?").arg(table, column), {id});
    }
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("User and all their data deleted.")));
}

} // namespace

void registerAdminUsers(http::Router& r)
{
    // As with the sales routes, the administrator check lies in Access::Admin alone. A path id
    // consists of digits only, so other text doesn't match the route and never reaches a handler.
    r.get(QStringLiteral("/api/admin/summary"), Access::Admin, summary);
    r.get(QStringLiteral("/api/admin/users"), Access::Admin, listUsers);
    r.patch(QStringLiteral("/api/admin/users/(\\d+)/status"), Access::Admin, setStatus);
    r.patch(QStringLiteral("/api/admin/users/(\\d+)/menu-permissions"), Access::Admin, setPermissions);
    r.del(QStringLiteral("/api/admin/users/(\\d+)"), Access::Admin, deleteUser);
}

} // namespace qv::server::api
