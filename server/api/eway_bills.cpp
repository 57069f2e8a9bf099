// E-way bills through the account's GST Suvidha Provider: the connection (its password sealed, never
// answered), its status, and generating and cancelling a document's e-way bill, whose state is kept
// in the stored document under ewayBill.
#include "api/Registry.h"
#include "api/invoices_store.h"
#include "db/Database.h"
#include "http/Http.h"
#include "http/Idempotency.h"
#include "integrations/EwayJson.h"
#include "integrations/Gsp.h"
#include "integrations/GspClient.h"
#include "integrations/Outbound.h"
#include "integrations/SecretBox.h"
#include "Service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;
using integrations::GspAccount;

namespace {

// The portal takes document numbers of at most 16 characters.
constexpr qsizetype kPortalDocNoChars = 16;

// An account's saved connection as loadGsp reads it. passwordReadable is kept apart from the
// account so that a row whose password cannot be opened still shows its other settings, while
// missingSettings reports the password as missing.
struct StoredGsp {
    GspAccount account;
    bool passwordReadable = false;
    bool verified = false; // a call with these credentials has succeeded
};

// A provider that is neither "vayana" nor "custom" gets the cleartax address, so the result does
// not signal an unknown name.
QString defaultBaseUrl(const ServiceConfig& config, const QString& provider)
{
    if (provider == QLatin1String("vayana"))
        return config.gspBaseUrlVayana;
    if (provider == QLatin1String("custom"))
        return config.gspBaseUrlCustom;
    return config.gspBaseUrlCleartax;
}

// The reason for a failure goes to the log and the caller only sees an empty result. loadGsp then
// treats the password as unreadable, while gspConnect refuses with 503.
std::optional<integrations::SecretBox> secretBox(const ServiceConfig& config)
{
    QString error;
    auto box = integrations::SecretBox::fromConfig(config, &error);
    if (!box)
        qWarning("GSP passwords cannot be sealed: %s", qPrintable(error));
    return box;
}

// Empty only when the account has no saved row. A password that cannot be opened is not an error
// here: the row comes back with an empty password and passwordReadable false.
std::optional<StoredGsp> loadGsp(db::Sql& sql, const ServiceConfig& config, qint64 accountId)
{
    const auto row = sql.one(QStringLiteral("SELECT provider, base_url, generate_path, cancel_path, gstin, username, password_sealed, verified_at "
                                            "FROM gsp_settings WHERE account_id = ?"),
                             {accountId});
    if (!row)
        return std::nullopt;
    StoredGsp out;
    // The values are given by position, so their order must follow the members of GspAccount. The
    // password stays empty until the sealed text has been opened below.
    out.account = {row->value(QStringLiteral("provider")).toString(), row->value(QStringLiteral("base_url")).toString(),
                   row->value(QStringLiteral("generate_path")).toString(), row->value(QStringLiteral("cancel_path")).toString(),
                   row->value(QStringLiteral("gstin")).toString(), row->value(QStringLiteral("username")).toString(), {}};
    // gspConnect writes NULL here and markVerified a time, so any value means the provider has
    // accepted a call since the details were last saved.
    out.verified = !row->value(QStringLiteral("verified_at")).isNull();
    if (const auto box = secretBox(config)) {
        if (const auto password = box->open(row->value(QStringLiteral("password_sealed")).toString())) {
            out.account.password = *password;
            // An empty password opens without error but is no use for a call, so it counts as
            // unreadable.
            out.passwordReadable = !password->isEmpty();
        }
    }
    return out;
}

// Lists what still stops a call to the provider, under the connect form's own JSON names. An empty
// list also proves that a row exists, because without one "password" is always listed; generate
// and cancel rely on this when they dereference gsp. cancelPath is not listed, since the form lets
// it be empty.
QStringList missingSettings(const std::optional<StoredGsp>& gsp)
{
    const GspAccount a = gsp ? gsp->account : GspAccount{};
    QStringList missing;
    // Without a saved row this gives baseUrl, generatePath, gstin, username and password. The
    // provider is left out then, because statusJson offers "cleartax" in its place.
    const std::pair<const char*, bool> checks[] = {
        {"provider", gsp && a.provider.isEmpty()}, {"baseUrl", a.baseUrl.isEmpty()}, {"generatePath", a.generatePath.isEmpty()},
        {"gstin", a.gstin.isEmpty()},       {"username", a.username.isEmpty()}, {"password", !gsp || !gsp->passwordReadable},
    };
    for (const auto& [name, absent] : checks) {
        if (absent)
            missing << QLatin1String(name);
    }
    return missing;
}

// What the screen may know: never the username's password.
QJsonObject statusJson(const std::optional<StoredGsp>& gsp, const ServiceConfig& config)
{
    // With nothing saved, the screen still gets a provider and that provider's configured base URL
    // as a starting point, while configured stays false because settings are missing.
    const QString provider = gsp ? gsp->account.provider : QStringLiteral("cleartax");
    const QStringList missing = missingSettings(gsp);
    return QJsonObject{
        {QStringLiteral("configured"), missing.isEmpty()},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("gstin"), gsp ? gsp->account.gstin : QString()},
        {QStringLiteral("baseUrl"), gsp ? gsp->account.baseUrl : defaultBaseUrl(config, provider)},
        {QStringLiteral("generatePath"), gsp ? gsp->account.generatePath : QString()},
        {QStringLiteral("cancelPath"), gsp ? gsp->account.cancelPath : QString()},
        {QStringLiteral("missing"), QJsonArray::fromStringList(missing)},
        // Saved details are only known to work once the provider has accepted a call with them.
        {QStringLiteral("verified"), gsp && gsp->verified && missing.isEmpty()},
    };
}

// Reads saved details only; the provider is not called, so verified reflects an earlier call.
void gspStatus(Context& ctx)
{
    db::Sql sql(ctx.db());
    ctx.reply(200, QJsonObject{{QStringLiteral("gsp"), statusJson(loadGsp(sql, ctx.config(), ctx.accountId()), ctx.config())}});
}

// The connect form's fields, checked; 422 names the first field that is wrong.
GspAccount readConnectForm(const http::JsonBody& body, bool allowInternal)
{
    // Fields are checked one after another and the first failure throws, so gspConnect goes on
    // only with a complete account. The base URL comes before the paths because each path is
    // checked against it.
    GspAccount a;
    a.provider = body.requiredText(QStringLiteral("provider"), QStringLiteral("Provider")).trimmed();
    if (!integrations::gspProviders().contains(a.provider))
        throw HttpError(422, QStringLiteral("Provider must be one of: %1.").arg(integrations::gspProviders().join(QStringLiteral(", "))));
    a.baseUrl = body.requiredText(QStringLiteral("baseUrl"), QStringLiteral("GSP base URL")).trimmed();
    http::checkLength(a.baseUrl, 500, QStringLiteral("GSP base URL"));
    // allowInternal comes from allowLoopbackProviders in the configuration. The same setting is
    // passed on with the later calls to the provider, so an address accepted here is judged by the
    // same rule there.
    if (!integrations::allowedOutboundUrl(a.baseUrl, allowInternal))
        throw HttpError(422, QStringLiteral("GSP base URL must be an https:// address on the internet, not on this machine or a private network."));
    a.generatePath = body.requiredText(QStringLiteral("generatePath"), QStringLiteral("Generate E-way Bill API path")).trimmed();
    http::checkLength(a.generatePath, 500, QStringLiteral("Generate E-way Bill API path"));
    // generateUrl answers an empty string when the path does not fit the base URL. The base has
    // passed its own check by now, so the message can blame the path.
    if (integrations::generateUrl(a.baseUrl, a.generatePath, allowInternal).isEmpty())
        throw HttpError(422, QStringLiteral("Generate E-way Bill API path must be a path on the GSP base URL, such as /generate."));
    a.cancelPath = body.text(QStringLiteral("cancelPath")).trimmed();
    // Qt tells a null string from an empty one, although both mean that no cancel path was given.
    if (a.cancelPath.isNull())
        a.cancelPath = QStringLiteral(""); // the column is NOT NULL
    http::checkLength(a.cancelPath, 500, QStringLiteral("Cancel E-way Bill API path"));
    // The path is optional, so only one that was given is checked against the base URL.
    if (!a.cancelPath.isEmpty() && integrations::generateUrl(a.baseUrl, a.cancelPath, allowInternal).isEmpty())
        throw HttpError(422, QStringLiteral("Cancel E-way Bill API path must be a path on the GSP base URL, such as /cancel."));
    // Put in capitals before the check, so a GSTIN typed in small letters is checked and stored in
    // capitals.
    a.gstin = body.requiredText(QStringLiteral("gstin"), QStringLiteral("GSTIN")).trimmed().toUpper();
    if (!integrations::validGstin(a.gstin))
        throw HttpError(422, QStringLiteral("GSTIN must be a 15-character GSTIN, such as 29ABCDE1234F1Z5."));
    a.username = body.requiredText(QStringLiteral("username"), QStringLiteral("GSP username")).trimmed();
    http::checkLength(a.username, 200, QStringLiteral("GSP username"));
    // Unlike the other fields the password is not trimmed, because spaces at its ends may belong
    // to it.
    a.password = body.requiredText(QStringLiteral("password"), QStringLiteral("GSP password"));
    http::checkLength(a.password, 200, QStringLiteral("GSP password"));
    return a;
}

// Saves or replaces the account's one connection. Each save clears verified_at, even when the
// details are the same as before, so the status reads unverified until the next accepted call.
void gspConnect(Context& ctx)
{
    const GspAccount a = readConnectForm(ctx.body(), ctx.config().allowLoopbackProviders);
    const auto box = secretBox(ctx.config());
    // Tested before anything is written: without a box the password could not be sealed, and the
    // row must not hold it in the clear.
    if (!box)
        throw HttpError(503, QStringLiteral("GSP passwords cannot be stored on this service: set QUORVIX_SECRET_KEY."));
    db::Sql sql(ctx.db());
    // Nothing is asked of the provider here: the details are known to work after its first answer.
    sql.exec(QStringLiteral("INSERT INTO gsp_settings (account_id, provider, base_url, generate_path, cancel_path, gstin, username, password_sealed, "
                            "verified_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?) ON CONFLICT (account_id) DO UPDATE SET "
                            "provider = excluded.provider, base_url = excluded.base_url, generate_path = excluded.generate_path, "
                            "cancel_path = excluded.cancel_path, gstin = excluded.gstin, username = excluded.username, "
                            "password_sealed = excluded.password_sealed, verified_at = NULL, updated_at = excluded.updated_at"),
             {ctx.accountId(), a.provider, a.baseUrl, a.generatePath, a.cancelPath, a.gstin, a.username, box->seal(a.password), db::nowMs()});
    // The row is read back instead of echoing the form, so the answer also shows whether the
    // sealed password opens again.
    ctx.reply(200, QJsonObject{{QStringLiteral("gsp"), statusJson(loadGsp(sql, ctx.config(), ctx.accountId()), ctx.config())},
                               {QStringLiteral("message"), QStringLiteral("E-way Bill GSP details saved. The GSP checks them with the first e-way bill.")}});
}

// Finds a document by its number within the account; empty when there is none. A caller that asks
// for the lock must have a transaction open, since a row lock lasts only as long as its
// transaction.
std::optional<db::Row> documentRow(db::Sql& sql, qint64 accountId, const QString& number, bool lock)
{
    // Only Postgres gets the FOR UPDATE clause; for another dialect the lock flag changes nothing
    // in the statement.
    const QString forUpdate = lock && sql.dialect() == db::Dialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    return sql.one(QStringLiteral("SELECT payload, status, total_paise, client_name, created_at, updated_at FROM invoices "
                                  "WHERE account_id = ? AND invoice_number = ?")
                       + forUpdate,
                   {accountId, number});
}

// Text that does not parse as a JSON object gives an empty object, not an error, so a key looked
// up in it reads as absent.
QJsonObject payloadOf(const db::Row& row) { return QJsonDocument::fromJson(row.value(QStringLiteral("payload")).toString().toUtf8()).object(); }

// Records that the provider has accepted a call with the saved details. storeEwayBill calls it
// inside its transaction, so the mark and the document's new state are saved together. For an
// account without a row it changes nothing.
void markVerified(db::Sql& sql, qint64 accountId)
{
    sql.exec(QStringLiteral("UPDATE gsp_settings SET verified_at = ? WHERE account_id = ?"), {db::nowMs(), accountId});
}

// Writes the document's e-way bill as `change` makes it from the stored one, re-read under lock so
// that a save made meanwhile is kept; `gone` is the message when the document was deleted meanwhile.
QJsonObject storeEwayBill(Context& ctx, const QString& number, const QString& gone, const std::function<QJsonObject(QJsonObject)>& change)
{
    // Both callers come here after the provider has accepted the call, so the portal has already
    // changed and a failure here cannot take that back.
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // The transaction is opened before this read so that, on Postgres, the row stays locked until
    // the commit and no other save can come between reading the payload and writing it.
    const auto row = documentRow(sql, ctx.accountId(), number, true);
    // Hence 409 and a message naming the e-way bill: it exists or was cancelled at the portal,
    // though there is no document left to record it in.
    if (!row)
        throw HttpError(409, gone);
    QJsonObject payload = payloadOf(*row);
    // A document without an e-way bill hands `change` an empty object. Only this key is replaced;
    // the rest of the payload goes back as just read.
    const QJsonObject eway = change(payload.value(QLatin1String("ewayBill")).toObject());
    payload.insert(QStringLiteral("ewayBill"), eway);
    // RETURNING hands back the row's other columns from the same statement, so writeSummary works
    // from the values as updated without a second query.
    const auto saved =
        sql.one(QStringLiteral("UPDATE invoices SET payload = ?, updated_at = ? WHERE account_id = ? AND invoice_number = ? "
                               "RETURNING status, total_paise, client_name, created_at, updated_at, document_type, settled_paise, credited_paise, adjusted_by"),
                {QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), db::nowMs(), ctx.accountId(), number});
    // The row was found a moment ago in this transaction, so a missing one is an internal error
    // and not something to explain to the user.
    if (!saved)
        throw std::runtime_error("e-way bill update returned no row");
    // Written before the commit, so the summary and the payload it is drawn from change together
    // or not at all.
    invoices::writeSummary(sql, ctx.accountId(), number, payload, *saved);
    markVerified(sql, ctx.accountId());
    tx.commit();
    return eway;
}

// Creates the e-way bill at the provider and then records it. What can be refused locally is
// refused first: unknown document, long number, bad details, missing connection. Only then is the
// provider asked, and storeEwayBill writes the result.
void generate(Context& ctx)
{
    const QString number = ctx.param(0);
    db::Sql sql(ctx.db());
    // Read without a lock, because the call to the provider lies between this read and the write.
    // storeEwayBill reads the document again under lock before it changes it.
    const auto row = documentRow(sql, ctx.accountId(), number, false);
    if (!row)
        throw HttpError(404, QStringLiteral("Invoice not found"));
    // INV-2025-0000012 has exactly 16 characters and passes; one more digit gives 422.
    if (number.size() > kPortalDocNoChars)
        throw HttpError(422, QStringLiteral("The invoice number %1 is longer than the portal's 16 characters. Save the invoice under a shorter number to create its e-way bill.").arg(number));
    const integrations::EwayDetails details = integrations::readEwayDetails(ctx.body());
    const auto gsp = loadGsp(sql, ctx.config(), ctx.accountId());
    // Past this point gsp holds a value, since missingSettings reports a password whenever there
    // is no saved row.
    if (const QStringList missing = missingSettings(gsp); !missing.isEmpty())
        throw HttpError(503, QStringLiteral("The GSP is not connected (missing: %1). Use Connect GSP first.").arg(missing.join(QStringLiteral(", "))));
    // The GSTIN sent with the document is the one saved with the connection, not one read from the
    // payload.
    const QJsonObject request = integrations::portalRequest({number, payloadOf(*row), row->value(QStringLiteral("created_at")).toLongLong(), gsp->account.gstin}, details);
    // No transaction is open while the provider is asked: it may take its time.
    http::claimIdempotencyKey(ctx);
    // The idempotency key is claimed after the checks above and just before this call, so a
    // request they refuse has not used it up. Once the call returns, the bill exists at the portal
    // whatever happens to the document.
    const integrations::GeneratedBill bill = integrations::generateEwayBill(gsp->account, request, ctx.config().gspTimeoutSec,
                                                                                   ctx.config().allowLoopbackProviders);
    // The message is made ready beforehand because storeEwayBill is the one that discovers the
    // deletion.
    const QJsonObject eway = storeEwayBill(ctx, number, QStringLiteral("E-way bill %1 was created, but invoice %2 was deleted meanwhile.").arg(bill.number, number),
                                           [&](const QJsonObject&) {
                                               // The stored object is ignored and a new one is
                                               // started from the submitted details, so a document
                                               // whose earlier bill was cancelled does not keep
                                               // that bill's cancel reason, remark or time.
                                               QJsonObject e = details.toJson();
                                               e.insert(QStringLiteral("status"), QStringLiteral("generated"));
                                               e.insert(QStringLiteral("number"), bill.number);
                                               e.insert(QStringLiteral("validUntil"), bill.validUntil);
                                               // The provider's own date text is kept. cancel reads
                                               // it again later to work out whether the 24 hours
                                               // have passed.
                                               e.insert(QStringLiteral("generatedAt"), bill.date);
                                               return e;
                                           });
    ctx.reply(200, QJsonObject{{QStringLiteral("ewayBill"), eway},
                               {QStringLiteral("message"), QStringLiteral("E-way bill %1 generated.").arg(bill.number)}});
}

// The cancel form: the portal's reason code and a remark of at most 50 characters ("Others" needs one).
std::pair<int, QString> readCancelForm(const http::JsonBody& body)
{
    // An unknown code has no reason text, so the table behind cancelReasonText also serves as the
    // list of accepted codes.
    const std::optional<qint64> code = body.id(QStringLiteral("reasonCode"));
    if (!code || integrations::cancelReasonText(int(*code)).isEmpty())
        throw HttpError(422, QStringLiteral("Reason must be one of the portal's: 1 Duplicate, 2 Order Cancelled, 3 Data Entry Mistake, 4 Others."));
    // Trimmed before the two checks below, so spaces at the ends do not count towards the limit
    // and a remark of spaces alone counts as empty.
    const QString remark = body.text(QStringLiteral("remark")).trimmed();
    if (remark.size() > integrations::kCancelRemarkChars)
        throw HttpError(422, QStringLiteral("Remark must be at most %1 characters.").arg(integrations::kCancelRemarkChars));
    // Code 4 needs a remark; codes 1 to 3 may go without one, and an empty text is then stored.
    if (remark.isEmpty() && *code == 4)
        throw HttpError(422, QStringLiteral("Remark is required when the reason is Others."));
    return {int(*code), remark};
}

// Cancels a generated e-way bill at the portal through the GSP; the document reads "cancelled" only
// once the provider has accepted it.
void cancel(Context& ctx)
{
    const QString number = ctx.param(0);
    db::Sql sql(ctx.db());
    // As in generate, an unlocked read that serves the checks before the call; the write goes
    // through a fresh read under lock.
    const auto row = documentRow(sql, ctx.accountId(), number, false);
    if (!row)
        throw HttpError(404, QStringLiteral("Invoice not found"));
    const auto [reasonCode, remark] = readCancelForm(ctx.body());
    const QJsonObject stored = payloadOf(*row).value(QLatin1String("ewayBill")).toObject();
    const QString ewbNo = stored.value(QLatin1String("number")).toString().trimmed();
    // Both the status and the number are needed, as the number is what the portal is asked to
    // cancel. After a successful cancel the status is "cancelled", so a second request with the
    // same document ends here with 409.
    if (stored.value(QLatin1String("status")).toString() != QLatin1String("generated") || ewbNo.isEmpty())
        throw HttpError(409, QStringLiteral("Invoice %1 has no generated e-way bill to cancel.").arg(number));
    const QString generatedAt = stored.value(QLatin1String("generatedAt")).toString();
    // validUntilMs serves here to read the generation time, not an expiry. A result that is not
    // above zero skips the window check, which leaves the decision to the portal.
    const qint64 generatedMs = integrations::validUntilMs(generatedAt);
    // The comparison is strict: with a window of 24 hours, a bill generated at 10:00 may still be
    // cancelled at 10:00 the next day, but not a minute later.
    if (generatedMs > 0 && db::nowMs() - generatedMs > integrations::kCancelWindowMs)
        throw HttpError(422, QStringLiteral("E-way bill %1 was generated on %2: the portal cancels an e-way bill only within 24 hours of generating it.")
                                 .arg(ewbNo, generatedAt));
    const auto gsp = loadGsp(sql, ctx.config(), ctx.accountId());
    if (const QStringList missing = missingSettings(gsp); !missing.isEmpty())
        throw HttpError(503, QStringLiteral("The GSP is not connected (missing: %1). Use Connect GSP first.").arg(missing.join(QStringLiteral(", "))));
    // No transaction is open while the provider is asked.
    http::claimIdempotencyKey(ctx);
    // An exception from this call leaves the stored document as it was, still "generated", because
    // nothing has been written yet.
    const QString cancelledAt = integrations::cancelEwayBill(gsp->account, ewbNo, reasonCode, remark, ctx.config().gspTimeoutSec,
                                                             ctx.config().allowLoopbackProviders);
    const QJsonObject eway = storeEwayBill(ctx, number, QStringLiteral("E-way bill %1 was cancelled, but invoice %2 was deleted meanwhile.").arg(ewbNo, number),
                                           [&](QJsonObject e) {
                                               // Unlike generate, this adds to the object just read
                                               // under lock, so the bill's number, validity and
                                               // transport details stay beside the cancel data.
                                               e.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
                                               // The reason is stored as text, not as the code that
                                               // was sent.
                                               e.insert(QStringLiteral("cancelReason"), integrations::cancelReasonText(reasonCode));
                                               e.insert(QStringLiteral("cancelRemark"), remark);
                                               e.insert(QStringLiteral("cancelledAt"), cancelledAt);
                                               return e;
                                           });
    ctx.reply(200, QJsonObject{{QStringLiteral("ewayBill"), eway},
                               {QStringLiteral("message"), QStringLiteral("E-way bill %1 cancelled.").arg(ewbNo)}});
}

} // namespace

// The pattern (.+) also matches slashes, so a number such as INV/25/7 reaches the handler whole as
// param 0. The two gsp paths end in neither /generate nor /cancel, so they do not collide with
// these patterns.
void registerEwayBills(http::Router& r)
{
    r.get(QStringLiteral("/api/eway-bills/gsp/status"), Access::User, gspStatus);
    r.post(QStringLiteral("/api/eway-bills/gsp/connect"), Access::User, gspConnect);
    r.post(QStringLiteral("/api/eway-bills/(.+)/generate"), Access::User, generate);
    r.post(QStringLiteral("/api/eway-bills/(.+)/cancel"), Access::User, cancel);
}

} // namespace qv::server::api
