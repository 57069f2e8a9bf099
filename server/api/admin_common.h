#pragma once
#include "db/Database.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace qv::server::http {
class Context;
}

// Pieces shared by the administrator's routes (/api/admin/…).
namespace qv::server::api::admin {

// page, pageSize (default 8, at most 100) and the trimmed search text q of a paged list.
struct PageRequest {
    qint64 page = 1;
    qint64 pageSize = 8;
    QString search;
    qint64 offset() const { return (page - 1) * pageSize; }
};
PageRequest pageRequest(const http::Context& ctx);
QJsonObject pagination(const PageRequest& request, qint64 total);

// A search as a WHERE condition: "(LOWER(c1) LIKE ? ESCAPE '\' OR …)" over the columns, with the
// lower-cased pattern (% and _ escaped) once per column in `params`. "TRUE" for an empty search.
QString searchCondition(const QStringList& columns, const QString& search, QVariantList& params);

// Revenue of every account with sales by the business figures model, in paise, over all time.
std::map<qint64, qint64> revenueByAccount(db::Sql& sql);
// The last `days` business days ending today, oldest first: {"label": "09 Dec", "total": rupees}
// of the sales of every account dated that day.
struct DayTotal {
    QString label;
    qint64 value = 0; // paise, or a count
};
std::vector<DayTotal> revenueByDay(db::Sql& sql, const http::Context& ctx, int days);
// The same days with the number of accounts registered on each.
std::vector<DayTotal> newUsersByDay(db::Sql& sql, const http::Context& ctx, int days);

// The signed-in administrator's name for records (full name, else e-mail).
QString adminName(db::Sql& sql, qint64 adminId);

} // namespace qv::server::api::admin
