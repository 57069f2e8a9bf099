// The business's own profile: one per account. Saving it also keeps the account's company and
// trade names, which the signed-in user record carries, in step with the profile.
#include "Service.h"
#include "api/Fields.h"
#include "api/Registry.h"
#include "auth/Accounts.h"
#include "db/Database.h"
#include "gst/Engine.h"
#include "http/Http.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <array>

namespace qv::server::api {

namespace {

using http::Access;
using http::Context;
using http::HttpError;

// The fields, in the order clients send and show them.
constexpr std::array<Field, 14> kFields{{
    {.json = "logoUrl", .column = "logo_url", .type = FieldType::Image, .label = "Logo",
     .invalidMessage = "The logo could not be read. Please upload a PNG, JPEG or WebP image."},
    {.json = "tradeBrandName", .column = "trade_brand_name", .label = "Trade/Brand name", .maxChars = kNameChars},
    {.json = "companyName", .column = "company_name", .label = "Company name", .maxChars = kNameChars},
    {.json = "phoneCountryCode", .column = "phone_country_code", .label = "Phone country code", .fallback = "+91"},
    {.json = "phone", .column = "phone", .label = "Phone"},
    {.json = "email", .column = "email", .label = "Email"},
    {.json = "gstin", .column = "gstin", .type = FieldType::Gstin, .label = "GSTIN"},
    {.json = "stateCode", .column = "state_code", .type = FieldType::StateCode, .label = "State"},
    {.json = "panNumber", .column = "pan_number", .label = "PAN"},
    {.json = "billingAddress", .column = "billing_address", .label = "Billing address", .maxChars = kLongTextChars},
    {.json = "shippingAddress", .column = "shipping_address", .label = "Shipping address", .maxChars = kLongTextChars},
    // Billing PDFs print a UPI QR code beside the bank details when the document has a UPI ID.
    {.json = "upiQrOnPdf", .column = "upi_qr_on_pdf", .type = FieldType::Bool},
    // "Regular", "Composition" or "Unregistered": the last two bill without tax (gst/Engine.h).
    {.json = "registrationType", .column = "registration_type", .label = "Registration type", .fallback = "Regular"},
    // GST returns ask for HSN codes of six digits instead of four above ₹5 crore of turnover.
    {.json = "turnoverAboveFiveCrore", .column = "turnover_above_5cr", .type = FieldType::Bool},
}};

const QString kUnreadableLogo = QStringLiteral("The logo could not be read. Please upload a PNG, JPEG or WebP image.");

// True when the data URL's bytes are a picture of the type it declares: a text file renamed .png is
// well-formed Base64 too, and documents would print an empty logo. Qt's reader refuses pictures
// whose decoded size passes its allocation limit.
bool logoDecodes(const QString& dataUrl)
{
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    const QString type = dataUrl.mid(5, dataUrl.indexOf(QLatin1Char(';')) - 5).toLower(); // after "data:"
    QByteArray bytes = QByteArray::fromBase64(QStringView(dataUrl).mid(comma + 1).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, type.mid(6).toLatin1()); // "image/png" → "png"
    reader.setDecideFormatFromContent(false);
    return reader.canRead() && !reader.read().isNull();
}

// The stored profile, or one made from the account's own names before the first save.
QJsonObject loadProfile(db::Sql& sql, qint64 accountId)
{
    if (const auto row = sql.one(QStringLiteral("SELECT %1 FROM company_profiles WHERE account_id = ?").arg(columnList(kFields)),
                                 {accountId}))
        return rowJson(kFields, *row);
    QJsonObject out;
    for (const Field& f : kFields)
        out.insert(QLatin1String(f.json), f.type == FieldType::Bool ? QJsonValue(false) : QJsonValue(QString::fromUtf8(f.fallback)));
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
    const Record in(kFields, ctx.body());
    if (const QString logo = in.text("logoUrl"); !logo.isEmpty() && !logoDecodes(logo))
        throw HttpError(422, kUnreadableLogo);
    const QString companyName = in.text("companyName");
    const QString tradeName = in.text("tradeBrandName");
    // Documents print the company name, else the trade name: one of them is needed.
    if (companyName.trimmed().isEmpty() && tradeName.trimmed().isEmpty())
        throw HttpError(422, QStringLiteral("Enter the trade/brand name or the company name."));
    if (!gst::registrationTypes().contains(in.text("registrationType")))
        throw HttpError(422, QStringLiteral("The registration type must be one of: %1.").arg(gst::registrationTypes().join(QStringLiteral(", "))));

    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const qint64 now = db::nowMs();
    QStringList assignments;
    for (const Field& f : kFields)
        assignments << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(f.column));
    QVariantList params{ctx.accountId()};
    params << in.values() << now;
    // One statement, so that two first saves at once cannot both insert.
    sql.exec(QStringLiteral("INSERT INTO company_profiles (account_id, %1, updated_at) VALUES (?%2, ?) "
                            "ON CONFLICT (account_id) DO UPDATE SET %3, updated_at = excluded.updated_at")
                 .arg(columnList(kFields), placeholders(kFields), assignments.join(QStringLiteral(", "))),
             params);
    sql.exec(QStringLiteral("UPDATE users SET company_name = ?, trade_brand_name = ?, updated_at = ? WHERE id = ?"),
             {companyName, tradeName, now, ctx.accountId()});
    tx.commit();

    const auto user = auth::findUserById(sql, ctx.accountId());
    if (!user)
        throw HttpError(404, QStringLiteral("Account not found"));
    ctx.reply(200, QJsonObject{{QStringLiteral("profile"), loadProfile(sql, ctx.accountId())},
                               {QStringLiteral("user"), auth::userJson(*user, ctx.config().everyMenuByDefault)}});
}

} // namespace

void registerCompanyProfile(http::Router& r)
{
    r.get(QStringLiteral("/api/company-profile"), Access::User, getProfile);
    r.put(QStringLiteral("/api/company-profile"), Access::User, saveProfile);
}

} // namespace qv::server::api
