// The business's own profile: one per account. Saving it also keeps the account's company and
// trade names, which the signed-in user record carries, in step with the profile.
#include "api/Registry.h"
#include "api/SettingsRecords.h"
#include "auth/Accounts.h"
#include "db/Database.h"
#include "http/Http.h"

#include <array>

namespace qv::server::api {

namespace {

using http::Access;
using http::Context;
using http::HttpError;

struct Field {
    const char* json;
    const char* column;
};

// The ten fields, in the order clients send and show them.
constexpr std::array<Field, 10> kFields{{
    {"logoUrl", "logo_url"},
    {"tradeBrandName", "trade_brand_name"},
    {"companyName", "company_name"},
    {"phoneCountryCode", "phone_country_code"},
    {"phone", "phone"},
    {"email", "email"},
    {"gstin", "gstin"},
    {"panNumber", "pan_number"},
    {"billingAddress", "billing_address"},
    {"shippingAddress", "shipping_address"},
}};

QString columnList()
{
    QStringList columns;
    for (const Field& f : kFields)
        columns << QLatin1String(f.column);
    return columns.join(QStringLiteral(", "));
}

QJsonObject profileJson(const db::Row& row)
{
    QJsonObject out;
    for (const Field& f : kFields)
        out.insert(QLatin1String(f.json), row.value(QLatin1String(f.column)).toString());
    return out;
}

// The stored profile, or one made from the account's own names before the first save.
QJsonObject loadProfile(db::Sql& sql, qint64 accountId)
{
    if (const auto row = sql.one(QStringLiteral("SELECT %1 FROM company_profiles WHERE account_id = ?").arg(columnList()),
                                 {accountId}))
        return profileJson(*row);
    QJsonObject out;
    for (const Field& f : kFields)
        out.insert(QLatin1String(f.json), QString());
    out.insert(QStringLiteral("phoneCountryCode"), QStringLiteral("+91"));
    if (const auto user = sql.one(QStringLiteral("SELECT company_name, trade_brand_name FROM users WHERE id = ?"), {accountId})) {
        out.insert(QStringLiteral("companyName"), user->value(QStringLiteral("company_name")).toString());
        out.insert(QStringLiteral("tradeBrandName"), user->value(QStringLiteral("trade_brand_name")).toString());
    }
    return out;
}

void getProfile(Context& ctx)
{
    db::Sql sql(ctx.db());
    ctx.reply(200, QJsonObject{{QStringLiteral("profile"), loadProfile(sql, ctx.accountId())}});
}

void saveProfile(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    QVariantList values;
    for (const Field& f : kFields)
        values << body.text(QLatin1String(f.json), QStringLiteral("")); // absent or null: empty; other types: 422
    const QString logo = values.at(0).toString();
    if (!logo.isEmpty() && !settings::isImageDataUrl(logo))
        throw HttpError(422, QStringLiteral("The logo could not be read. Please upload a PNG, JPEG or WebP image."));
    if (values.at(3).toString().isEmpty())
        values[3] = QStringLiteral("+91");

    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const qint64 now = db::nowMs();
    // One statement, so that two first saves at once cannot both insert.
    QStringList assignments;
    for (const Field& f : kFields)
        assignments << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(f.column));
    QVariantList params{ctx.accountId()};
    params << values << now;
    sql.exec(QStringLiteral("INSERT INTO company_profiles (account_id, %1, updated_at) VALUES (?%2, ?) "
                            "ON CONFLICT (account_id) DO UPDATE SET %3, updated_at = excluded.updated_at")
                 .arg(columnList(), QStringLiteral(", ?").repeated(int(kFields.size())), assignments.join(QStringLiteral(", "))),
             params);
    sql.exec(QStringLiteral("UPDATE users SET company_name = ?, trade_brand_name = ?, updated_at = ? WHERE id = ?"),
             {values.at(2), values.at(1), now, ctx.accountId()});
    tx.commit();

    const auto user = auth::findUserById(sql, ctx.accountId());
    if (!user)
        throw HttpError(404, QStringLiteral("Account not found"));
    ctx.reply(200, QJsonObject{{QStringLiteral("profile"), loadProfile(sql, ctx.accountId())},
                               {QStringLiteral("user"), auth::userJson(*user)}});
}

} // namespace

void registerCompanyProfile(http::Router& r)
{
    r.get(QStringLiteral("/api/company-profile"), Access::User, getProfile);
    r.put(QStringLiteral("/api/company-profile"), Access::User, saveProfile);
}

} // namespace qv::server::api
