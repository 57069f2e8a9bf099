/*
 * Reads paging and search input for the administrator's lists and builds the figures their pages
 * show. A list route takes a PageRequest from the query string, turns its search text into a
 * condition with bound patterns, and reports the page through pagination. The two day series start
 * from the same zero-filled list of days, and each record is added to the slot given by its
 * distance from the first day. Days are business days in the configured time zone, so both series
 * line up entry by entry.
 */
#include "api/admin_common.h"

#include "http/Http.h"
#include "Service.h"
#include "ledger/BusinessClock.h"
#include "ledger/Figures.h"
#include "ledger/Paise.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace qv::server::api::admin {

namespace {

constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kDefaultPageSize = 8;

// A missing, non-numeric or overflowing value, zero and negative numbers all give the fallback, so
// a bad query string is never an error: "page=abc" reads as page 1.
qint64 positiveQuery(const http::Context& ctx, const char* key, qint64 fallback)
{
    bool ok = false;
    const qint64 n = ctx.query(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : fallback;
}

std::vector<DayTotal> labelled(const ledger::Period& period)
{
    std::vector<DayTotal> out;
    // The last day is included and days without records keep their zero, so an entry's index
    // equals its distance in days from period.first. Both series rely on that. The C locale keeps
    // month names in English on any server.
    for (QDate d = period.first; d <= period.last; d = d.addDays(1))
        out.push_back({QLocale::c().toString(d, QStringLiteral("dd MMM")), 0});
    return out;
}

} // namespace

PageRequest pageRequest(const http::Context& ctx)
{
    PageRequest r;
    // The cap keeps (page - 1) * pageSize far from overflow: at most about 1e11 with 100 records a
    // page.
    r.page = std::min<qint64>(positiveQuery(ctx, "page", 1), 1'000'000'000);
    // A size that is too large is lowered rather than refused: 500 becomes 100, while 0 takes the
    // default of 8.
    r.pageSize = std::min(positiveQuery(ctx, "pageSize", kDefaultPageSize), kMaxPageSize);
    r.search = ctx.query(QStringLiteral("q")).trimmed();
    http::checkLength(r.search, 200, QStringLiteral("Search"));
    return r;
}

QJsonObject pagination(const PageRequest& request, qint64 total)
{
    // Pages are rounded up: 17 records at 8 a page give (17 + 7) / 8 = 3. An empty list still
    // reports one page.
    return {{QStringLiteral("page"), request.page},
            {QStringLiteral("pageSize"), request.pageSize},
            {QStringLiteral("total"), total},
            {QStringLiteral("totalPages"), std::max<qint64>(1, (total + request.pageSize - 1) / request.pageSize)}};
}

QString searchCondition(const QStringList& columns, const QString& search, QVariantList& params)
{
    if (search.isEmpty())
        return QStringLiteral("TRUE");
    QString pattern = search.toLower();
    // The backslash must be doubled first, or the ones added for % and _ would be doubled too.
    // "50%" becomes "50\%" and is then wrapped as "%50\%%", which finds the literal text anywhere
    // in a column.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%")).replace(QLatin1Char('_'), QLatin1String("\\_"));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    QStringList tests;
    for (const QString& column : columns) {
        // A NULL column is tested as empty text. Each test adds exactly one pattern, so
        // placeholders and parameters stay in step; callers must append later parameters, such as
        // the limit, after this call.
        tests << QStringLiteral("LOWER(COALESCE(%1, '')) LIKE ? ESCAPE '\\'").arg(column);
        params << pattern;
    }
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

std::map<qint64, qint64> revenueByAccount(db::Sql& sql) { return ledger::revenueByAccount(sql); }

std::vector<DayTotal> revenueByDay(db::Sql& sql, const http::Context& ctx, int days)
{
    const ledger::BusinessClock clock(ctx.config().timeZone);
    const ledger::Period period = clock.lastDays(days);
    std::vector<DayTotal> out = labelled(period);
    // Accounts that may have sales in the period (a superset); the model dates and counts them.
    const auto accounts = sql.all(QStringLiteral("SELECT DISTINCT account_id FROM invoices WHERE is_sale = TRUE AND (issue_date >= ? OR created_at >= ?)"),
                                  {period.firstText(), period.fromMs - 24LL * 3600 * 1000});
    for (const db::Row& row : accounts) {
        ledger::Figures figures(sql, row.value(QStringLiteral("account_id")).toLongLong(), clock);
        for (const ledger::Sale& sale : figures.salesIn(period)) {
            // With a period starting on 3 December, a sale of 5 December lands in slot 2. Sales
            // dated outside the list are skipped by the bounds check below.
            const qint64 index = period.first.daysTo(sale.day);
            if (index >= 0 && index < static_cast<qint64>(out.size()))
                out[static_cast<size_t>(index)].value = ledger::addPaise(out[static_cast<size_t>(index)].value, sale.sign * sale.taxablePaise);
        }
    }
    return out;
}

std::vector<DayTotal> newUsersByDay(db::Sql& sql, const http::Context& ctx, int days)
{
    const ledger::BusinessClock clock(ctx.config().timeZone);
    const ledger::Period period = clock.lastDays(days);
    std::vector<DayTotal> out = labelled(period);
    // The range is half-open, so a registration at exactly toMs belongs to the next day.
    // Administrators are left out of this series.
    for (const db::Row& row : sql.all(QStringLiteral("SELECT created_at FROM users WHERE role <> 'admin' AND created_at >= ? AND created_at < ?"),
                                      {period.fromMs, period.toMs})) {
        // The time is turned into a day by the business clock, not by UTC, so a registration just
        // after local midnight counts for the new day.
        const qint64 index = period.first.daysTo(clock.dayOf(row.value(QStringLiteral("created_at")).toLongLong()));
        if (index >= 0 && index < static_cast<qint64>(out.size()))
            ++out[static_cast<size_t>(index)].value;
    }
    return out;
}

QString adminName(db::Sql& sql, qint64 adminId)
{
    // An id without a user row gives the fixed text "Admin", and a blank full name gives the
    // e-mail.
    const auto row = sql.one(QStringLiteral("SELECT full_name, email FROM users WHERE id = ?"), {adminId});
    if (!row)
        return QStringLiteral("Admin");
    const QString name = row->value(QStringLiteral("full_name")).toString().trimmed();
    return name.isEmpty() ? row->value(QStringLiteral("email")).toString() : name;
}

} // namespace qv::server::api::admin
