// POST /api/invoices/{number}/printed: counts one more print of a stored document and answers
// { printCount } with this print included, so that only the first print is the original and every
// later one, from any computer, says "DUPLICATE". The count is one statement, so two counters
// printing the same bill at once never both get the original.
#include "api/Registry.h"
#include "db/Database.h"
#include "http/Http.h"

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

void countPrint(Context& ctx)
{
    db::Sql sql(ctx.db());
    const auto row = sql.one(QStringLiteral("UPDATE invoices SET print_count = print_count + 1 WHERE account_id = ? AND invoice_number = ? "
                                            "RETURNING print_count"),
                             {ctx.accountId(), ctx.param(0)});
    if (!row)
        throw HttpError(404, QStringLiteral("Invoice not found"));
    ctx.reply(200, QJsonObject{{QStringLiteral("printCount"), row->value(QStringLiteral("print_count")).toLongLong()}});
}

} // namespace

void registerInvoicePrints(http::Router& r) { r.post(QStringLiteral("/api/invoices/(.+)/printed"), Access::User, countPrint); }

} // namespace qv::server::api
