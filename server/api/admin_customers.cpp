// The customer directory: the parties of every account with their owner's name and contact.
#include "api/Registry.h"
#include "api/admin_common.h"
#include "db/Database.h"
#include "format/Money.h"
#include "http/Http.h"

#include <QJsonArray>

namespace qv::server::api {

namespace {

// Serves administrators a paged, searchable list of parties across accounts, each with its owner's
// details. The route leads to listCustomers, which builds one search condition, counts the
// matches, then reads a single page that customerJson shapes row by row. This FROM clause goes
// into both statements, so the total and the page cover the same rows. Its aliases c and u are the
// ones the condition and the column list rely on.
const QString kFrom = QStringLiteral("FROM customers c JOIN users u ON u.id = c.account_id ");

// Reads columns by the names the select gives them, so the owner_ aliases must stay: both joined
// tables have a full_name, an email and a phone. The balance is stored in paise and sent in
// rupees, so 12345 becomes 123.45, with its type in a separate field.
QJsonObject customerJson(const db::Row& row)
{
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString(); };
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("fullName"), text("full_name")},
            {QStringLiteral("billingAddress"), text("billing_address")},
            {QStringLiteral("phoneCountryCode"), text("phone_country_code")},
            {QStringLiteral("phone"), text("phone")},
            {QStringLiteral("email"), text("email")},
            {QStringLiteral("gstin"), text("gstin")},
            {QStringLiteral("openingBalanceAmount"), qv::rupeesFromPaise(row.value(QStringLiteral("opening_balance_paise")).toLongLong())},
            {QStringLiteral("openingBalanceType"), text("opening_balance_type")},
            {QStringLiteral("partyType"), text("party_type")},
            {QStringLiteral("createdAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("created_at"))))},
            {QStringLiteral("companyName"), text("company_name")},
            {QStringLiteral("tradeBrandName"), text("trade_brand_name")},
            {QStringLiteral("ownerName"), text("owner_name")},
            {QStringLiteral("ownerEmail"), text("owner_email")},
            {QStringLiteral("ownerPhone"), text("owner_phone")}};
}

void listCustomers(http::Context& ctx)
{
    const admin::PageRequest page = admin::pageRequest(ctx);
    QVariantList params;
    // search_text holds the party's name, phone, e-mail and GSTIN.
    const QString where = QStringLiteral("WHERE ")
        + admin::searchCondition({QStringLiteral("c.search_text"), QStringLiteral("c.billing_address"), QStringLiteral("u.full_name"),
                                  QStringLiteral("u.company_name"), QStringLiteral("u.trade_brand_name"), QStringLiteral("u.email"),
                                  QStringLiteral("u.phone")},
                                 page.search, params);
    db::Sql sql(ctx.db());
    // A COUNT without GROUP BY yields one row even when nothing matches, so the result is
    // dereferenced unchecked.
    const qint64 total = sql.one(QStringLiteral("SELECT COUNT(*) AS n ") + kFrom + where, params)->value(QStringLiteral("n")).toLongLong();
    QJsonArray customers;
    // A page past the end skips the second query and replies with an empty list and the real
    // total.
    if (page.offset() < total) {
        // Placeholders are positional: the search values come first, then LIMIT, then OFFSET. The
        // count above had to run before these two were added.
        params << page.pageSize << page.offset();
        const QString select = QStringLiteral(
            "SELECT c.id, c.full_name, c.billing_address, c.phone_country_code, c.phone, c.email, c.gstin, c.opening_balance_paise, "
            "c.opening_balance_type, c.party_type, c.created_at, u.company_name, u.trade_brand_name, u.full_name AS owner_name, "
            "u.email AS owner_email, u.phone AS owner_phone ");
        // The id breaks ties between equal creation times, which keeps the order fixed from page
        // to page.
        for (const db::Row& row : sql.all(select + kFrom + where + QStringLiteral(" ORDER BY c.created_at DESC, c.id DESC LIMIT ? OFFSET ?"), params))
            customers.append(customerJson(row));
    }
    ctx.reply(200, QJsonObject{{QStringLiteral("customers"), customers}, {QStringLiteral("pagination"), admin::pagination(page, total)}});
}

} // namespace

void registerAdminCustomers(http::Router& r)
{
    r.get(QStringLiteral("/api/admin/customers"), http::Access::Admin, listCustomers);
}

} // namespace qv::server::api
