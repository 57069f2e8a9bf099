// POST /api/invoices/{number}/email: the stored document as a PDF (the shared renderer), sent to the
// client's e-mail address through the mailer and waited for, so that the answer says whether it went.
#include "api/Registry.h"
#include "api/invoices_store.h"
#include "auth/Accounts.h"
#include "db/Database.h"
#include "format/Format.h"
#include "format/Money.h"
#include "http/Http.h"
#include "http/Idempotency.h"
#include "mail/Mailer.h"
#include "pdf/DocumentPdf.h"
#include "rules/DocumentKinds.h"
#include "rules/Numbering.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QRegularExpression>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

// A shop sends its day's bills in one go; a runaway client is stopped.
const auth::Limit kEmailsPerAccount{60, 10 * 60 * 1000};
const QString kTooManyEmails = QStringLiteral("Too many documents e-mailed in a short time. Please try again in %1 minute%2.");

// A missing group, a missing field or a value that is not a string all read as "", so callers need
// only test for empty. A phone number stored as a JSON number would read as "" too.
QString textIn(const QJsonObject& payload, const char* group, const char* field)
{
    return payload.value(QLatin1String(group)).toObject().value(QLatin1String(field)).toString().trimmed();
}

// Values made only of spaces count as empty, and the one chosen comes back trimmed.
QString firstNonEmpty(std::initializer_list<QString> values)
{
    for (const QString& v : values) {
        if (!v.trimmed().isEmpty())
            return v.trimmed();
    }
    return {};
}

// One plain address: it goes into the SMTP envelope and the To header as it is.
bool plainAddress(const QString& address)
{
    static const QRegularExpression form(QStringLiteral("^[^\\s@<>(),;:\"\\\\\\[\\]]+@[^\\s@<>(),;:\"\\\\\\[\\]]+\\.[^\\s@<>(),;:\"\\\\\\[\\]]+$"));
    return address.size() <= 254 && form.match(address).hasMatch();
}

// The account's business name as the register shows it.
QString accountBusiness(db::Sql& sql, qint64 accountId)
{
    const auto row = sql.one(QStringLiteral("SELECT company_name, trade_brand_name, full_name FROM users WHERE id = ?"), {accountId});
    if (!row)
        return {};
    // The order is the preference: the person's full name is used only when neither business name
    // is filled in.
    return firstNonEmpty({row->value(QStringLiteral("company_name")).toString(), row->value(QStringLiteral("trade_brand_name")).toString(),
                          row->value(QStringLiteral("full_name")).toString()});
}

// Whether the business prints a UPI QR code on its documents.
bool upiQrOnPdf(db::Sql& sql, qint64 accountId)
{
    const auto row = sql.one(QStringLiteral("SELECT upi_qr_on_pdf FROM company_profiles WHERE account_id = ?"), {accountId});
    // An account without a profile row prints no QR code.
    return row && row->value(QStringLiteral("upi_qr_on_pdf")).toBool();
}

// What the mail and the PDF need from one invoices row. createdAt is in milliseconds since the
// epoch.
struct StoredDocument {
    QJsonObject payload;
    QString kind;
    QString clientName;
    qint64 totalPaise = 0;
    qint64 createdAt = 0;
};

// The lookup is by account as well as number, so another account's document is simply not found.
// The payload column goes with two image hashes; the images are fetched by those hashes and put
// back before the renderer sees the payload.
std::optional<StoredDocument> findDocument(db::Sql& sql, qint64 accountId, const QString& number)
{
    const auto row = sql.one(QStringLiteral("SELECT payload, logo_hash, signature_hash, document_type, client_name, total_paise, created_at "
                                            "FROM invoices WHERE account_id = ? AND invoice_number = ?"),
                             {accountId, number});
    if (!row)
        return std::nullopt;
    const QString logo = row->value(QStringLiteral("logo_hash")).toString();
    const QString signature = row->value(QStringLiteral("signature_hash")).toString();
    const QJsonObject stored = QJsonDocument::fromJson(row->value(QStringLiteral("payload")).toString().toUtf8()).object();
    return StoredDocument{invoices::putBackImages(stored, logo, signature, invoices::imagesByHash(sql, accountId, {logo, signature})),
                          billing::normalizeKind(row->value(QStringLiteral("document_type")).toString()),
                          row->value(QStringLiteral("client_name")).toString(), row->value(QStringLiteral("total_paise")).toLongLong(),
                          row->value(QStringLiteral("created_at")).toLongLong()};
}

QByteArray renderPdf(const QString& number, const StoredDocument& doc, const QString& business, bool upiQr)
{
    // The cast gives null when the process runs on a plain QCoreApplication, and Qt needs the GUI
    // application for fonts. Answering 503 here avoids starting a render that cannot work.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw HttpError(503, QStringLiteral("This service cannot make PDFs, so documents cannot be e-mailed from it."));
    // The printed date comes from the row's creation time, not from the payload. The customer
    // falls back from the row's name to the payload's, then to a fixed text.
    const QJsonObject record{
        {QStringLiteral("payload"), doc.payload},
        {QStringLiteral("billNumber"), number},
        {QStringLiteral("date"), formatDateIN(QDateTime::fromMSecsSinceEpoch(doc.createdAt))},
        {QStringLiteral("customer"), firstNonEmpty({doc.clientName, textIn(doc.payload, "client", "name"), QStringLiteral("Walk-in customer")})},
        {QStringLiteral("phone"), textIn(doc.payload, "client", "phone")},
        {QStringLiteral("upiQr"), upiQr},
    };
    try {
        // Only a PdfRenderError becomes this 500; other exceptions pass through unchanged.
        return renderDocumentPdf(record, business, documentBankDetails(record));
    } catch (const PdfRenderError&) {
        throw HttpError(500, QStringLiteral("The PDF of this document could not be made."));
    }
}

MailMessage documentMail(const QString& number, const StoredDocument& doc, const QString& to, const QString& business, QByteArray pdf)
{
    const QString label = billing::documentKind(doc.kind).label;
    const QString from = business.isEmpty() ? QString() : QStringLiteral(" from ") + business;
    const QString greeting = firstNonEmpty({doc.clientName, textIn(doc.payload, "client", "name"), QStringLiteral("Customer")});
    // The strings go into a single arg() call, which fills every place at once. With chained
    // calls, a customer name containing "%2" would be filled in by the next value.
    QString text = QStringLiteral("Dear %1,\n\nPlease find attached %2 %3%4 for %5.\n\nThank you for your business.\n")
                       .arg(greeting, label.toLower(), number, from, formatRupees(qv::rupeesFromPaise(doc.totalPaise)));
    if (!business.isEmpty())
        text += business + QLatin1Char('\n');
    // The label, number and sender make up the subject; without a business name the "from" part
    // drops out of both subject and text.
    MailMessage m{to, label + QLatin1Char(' ') + number + from, text, {}};
    m.attachments.push_back({number + QStringLiteral(".pdf"), QByteArray(kPdfMediaType), std::move(pdf)});
    return m;
}

// The order matters: the document, its address and the mailer's settings are checked before the
// limit is taken, so a request refused for one of those does not use up the account's allowance.
void emailInvoice(Context& ctx)
{
    const QString number = ctx.param(0);
    db::Sql sql(ctx.db());
    const std::optional<StoredDocument> doc = findDocument(sql, ctx.accountId(), number);
    if (!doc)
        throw HttpError(404, QStringLiteral("Invoice not found"));
    const QString to = textIn(doc->payload, "client", "email");
    if (to.isEmpty())
        throw HttpError(422, QStringLiteral("Add the customer's e-mail address to send this document."));
    if (!plainAddress(to))
        throw HttpError(422, QStringLiteral("The customer's e-mail address is not valid. Correct it to send this document."));
    if (!ctx.mailer().configured())
        throw HttpError(503, QStringLiteral("E-mail is not configured on this service: set %1.").arg(ctx.mailer().missingSettings().join(QStringLiteral(" and "))));
    auth::takeLimit(sql, QStringLiteral("document-email:") + QString::number(ctx.accountId()), kEmailsPerAccount, kTooManyEmails);

    const QString accountName = accountBusiness(sql, ctx.accountId());
    // The mail prefers the company name written in the document, while the renderer is given the
    // account's name.
    const QString business = firstNonEmpty({textIn(doc->payload, "company", "name"), accountName});
    // Claimed after the checks and before the send, so a request refused above has not claimed its
    // key.
    http::claimIdempotencyKey(ctx);
    // The PDF is made while the arguments are built, so a failed render throws before anything is
    // sent. An empty string means the mail went.
    const QString error = ctx.mailer().sendNow(documentMail(number, *doc, to, business, renderPdf(number, *doc, accountName, upiQrOnPdf(sql, ctx.accountId()))));
    if (!error.isEmpty())
        throw HttpError(502, QStringLiteral("The e-mail could not be sent. Please try again later."));
    ctx.reply(200, http::messageObject(QStringLiteral("%1 %2 emailed to %3.").arg(billing::documentKind(doc->kind).label, number, to)));
}

} // namespace

// The pattern takes slashes too, so a number such as "INV/25/7" is matched whole.
void registerInvoiceEmail(http::Router& r) { r.post(QStringLiteral("/api/invoices/(.+)/email"), Access::User, emailInvoice); }

} // namespace qv::server::api
