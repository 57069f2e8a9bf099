// The sales team members a registering user may name (the administrator manages them).
#include "api/Registry.h"
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonArray>

namespace qv::server::api {

namespace {

// Inactive members are left out, so they cannot be picked from this list. The id settles the order
// of members who share a name.
void listSalesTeam(http::Context& ctx)
{
    db::Sql sql(ctx.db());
    QJsonArray members;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, full_name, email, phone FROM sales_members "
                                                     "WHERE is_active = TRUE ORDER BY full_name, id"))) {
        // The route answers without a sign-in, so a field added here becomes readable by anyone
        // who calls it.
        members.append(QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
                                   {QStringLiteral("fullName"), row.value(QStringLiteral("full_name")).toString()},
                                   {QStringLiteral("email"), row.value(QStringLiteral("email")).toString()},
                                   {QStringLiteral("phone"), row.value(QStringLiteral("phone")).toString()}});
    }
    ctx.reply(200, QJsonObject{{QStringLiteral("salesTeam"), members}});
}

} // namespace

void registerSalesTeam(http::Router& r)
{
    // Public, because a person who is still registering has no session to send.
    r.get(QStringLiteral("/api/sales-team"), http::Access::Public, listSalesTeam);
}

} // namespace qv::server::api
