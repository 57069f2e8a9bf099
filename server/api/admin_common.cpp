#include "api/admin_common.h"

#include "http/Http.h"
#include "ledger/DocumentStock.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace qv::server::api::admin {

namespace {

constexpr qint64 kMaxPageSize = 100;
constexpr qint64 kDefaultPageSize = 8;

qint64 positiveQuery(const http::Context& ctx, const char* key, qint64 fallback)
{
    bool ok = false;
    const qint64 n = ctx.query(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : fallback;
}

QTimeZone businessZone()
{
    const QTimeZone zone(qEnvironmentVariable("QUORVIX_TIME_ZONE", QStringLiteral("Asia/Kolkata")).toUtf8());
    return zone.isValid() ? zone : QTimeZone(QByteArrayLiteral("Asia/Kolkata"));
}

// The last `days` business days ending today, oldest first, with their start instants (ms) and
// the instant that ends the last one.
struct Days {
    std::vector<QDate> dates;
    std::vector<qint64> starts;
    qint64 end = 0;
};

Days lastDays(int days)
{
    const QTimeZone zone = businessZone();
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone).date();
    Days out;
    for (int i = days - 1; i >= 0; --i) {
        const QDate d = today.addDays(-i);
        out.dates.push_back(d);
        out.starts.push_back(QDateTime(d, QTime(0, 0), zone).toMSecsSinceEpoch());
    }
    out.end = QDateTime(today.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
    return out;
}

std::vector<DayTotal> labelled(const Days& days)
{
    std::vector<DayTotal> out;
    for (const QDate& d : days.dates)
        out.push_back({QLocale::c().toString(d, QStringLiteral("dd MMM")), 0});
    return out;
}

// The index of the day holding instant `ms`, or -1.
int dayOf(const Days& days, qint64 ms)
{
    if (ms < days.starts.front() || ms >= days.end)
        return -1;
    const auto it = std::upper_bound(days.starts.begin(), days.starts.end(), ms);
    return static_cast<int>(it - days.starts.begin()) - 1;
}

} // namespace

PageRequest pageRequest(const http::Context& ctx)
{
    PageRequest r;
    r.page = std::min<qint64>(positiveQuery(ctx, "page", 1), 1'000'000'000);
    r.pageSize = std::min(positiveQuery(ctx, "pageSize", kDefaultPageSize), kMaxPageSize);
    r.search = ctx.query(QStringLiteral("q")).trimmed();
    http::checkLength(r.search, 200, QStringLiteral("Search"));
    return r;
}

QJsonObject pagination(const PageRequest& request, qint64 total)
{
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
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%")).replace(QLatin1Char('_'), QLatin1String("\\_"));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    QStringList tests;
    for (const QString& column : columns) {
        tests << QStringLiteral("LOWER(COALESCE(%1, '')) LIKE ? ESCAPE '\\'").arg(column);
        params << pattern;
    }
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

qint64 accountRevenuePaise(db::Sql& sql, qint64 accountId)
{
    qint64 paise = 0;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT document_type, payload, total_paise FROM invoices WHERE account_id = ?"), {accountId})) {
        const QJsonObject payload = QJsonDocument::fromJson(row.value(QStringLiteral("payload")).toString().toUtf8()).object();
        if (ledger::isSale(row.value(QStringLiteral("document_type")).toString(), payload))
            paise += row.value(QStringLiteral("total_paise")).toLongLong();
    }
    return paise;
}

std::vector<DayTotal> revenueByDay(db::Sql& sql, const http::Context&, int days)
{
    const Days range = lastDays(days);
    std::vector<DayTotal> out = labelled(range);
    for (const db::Row& row : sql.all(QStringLiteral("SELECT document_type, payload, total_paise, created_at FROM invoices WHERE created_at >= ? AND created_at < ?"),
                                      {range.starts.front(), range.end})) {
        const QJsonObject payload = QJsonDocument::fromJson(row.value(QStringLiteral("payload")).toString().toUtf8()).object();
        const int day = dayOf(range, row.value(QStringLiteral("created_at")).toLongLong());
        if (day >= 0 && ledger::isSale(row.value(QStringLiteral("document_type")).toString(), payload))
            out[static_cast<size_t>(day)].value += row.value(QStringLiteral("total_paise")).toLongLong();
    }
    return out;
}

std::vector<DayTotal> newUsersByDay(db::Sql& sql, const http::Context&, int days)
{
    const Days range = lastDays(days);
    std::vector<DayTotal> out = labelled(range);
    for (const db::Row& row : sql.all(QStringLiteral("SELECT created_at FROM users WHERE role <> 'admin' AND created_at >= ? AND created_at < ?"),
                                      {range.starts.front(), range.end})) {
        const int day = dayOf(range, row.value(QStringLiteral("created_at")).toLongLong());
        if (day >= 0)
            ++out[static_cast<size_t>(day)].value;
    }
    return out;
}

QString adminName(db::Sql& sql, qint64 adminId)
{
    const auto row = sql.one(QStringLiteral("SELECT full_name, email FROM users WHERE id = ?"), {adminId});
    if (!row)
        return QStringLiteral("Admin");
    const QString name = row->value(QStringLiteral("full_name")).toString().trimmed();
    return name.isEmpty() ? row->value(QStringLiteral("email")).toString() : name;
}

} // namespace qv::server::api::admin
