/*
 * Builds the requests for billing documents and holds the tables that map their structs to JSON.
 * Each request function forms a path, adds a query or JSON body where needed, and returns the
 * future of api::call with the raw answer; reading that into Stored or Document is left to the
 * caller through the record tables. Tables nest: Stored holds a Document, which holds the seller,
 * buyer, head, payment, signature and lines. Payloads to be saved arrive as finished JSON objects
 * and are wrapped under "payload".
 */
#include "service/InvoicesApi.h"

#include "service/Request.h"

namespace qv::invoices {

namespace {

// Encoding keeps the number within one path segment: "INV/7" becomes "INV%2F7", where a bare slash
// would address another path.
QString documentPath(const QString& number) { return QStringLiteral("/api/invoices/") + encodeComponent(number); }

// Gives the whole query with its leading "?", or an empty string for a blank kind, so it can be
// appended straight to a path. Anything added after a non-empty result must start with "&".
QString typeQuery(const QString& type)
{
    const QString kind = type.trimmed();
    return kind.isEmpty() ? QString() : QStringLiteral("?type=") + encodeComponent(kind);
}

} // namespace

using api::field;

const QList<api::Field<CustomField>>& CustomField::fields()
{
    static const QList<api::Field<CustomField>> list{field("label", &CustomField::label), field("value", &CustomField::value)};
    return list;
}

const QList<api::Field<Line>>& Line::fields()
{
    // The strings are the JSON keys of stored documents: a changed key no longer finds the value
    // saved under the old one. taxRate is optional, so a line's 0 is a rate of its own and differs
    // from none, which falls back to the document's rate.
    static const QList<api::Field<Line>> list{
        field("id", &Line::id),
        field("productName", &Line::productName),
        field("description", &Line::description),
        field("hsnSac", &Line::hsnSac),
        field("unit", &Line::unit),
        field("taxRate", &Line::taxRate),
        field("taxInclusive", &Line::taxInclusive),
        field("quantity", &Line::quantity),
        field("rate", &Line::rate),
        field("mrp", &Line::mrp),
        field("cost", &Line::cost),
        field("discount", &Line::discount),
        field("discountType", &Line::discountType),
        field("barcode", &Line::barcode),
        field("customFields", &Line::customFields),
    };
    return list;
}

const QList<api::Field<Company>>& Company::fields()
{
    static const QList<api::Field<Company>> list{
        field("name", &Company::name),
        field("email", &Company::email),
        field("phone", &Company::phone),
        field("address", &Company::address),
        field("gstin", &Company::gstin),
        field("stateCode", &Company::stateCode),
        field("registrationType", &Company::registrationType),
        field("logoUrl", &Company::logoUrl),
    };
    return list;
}

const QList<api::Field<Client>>& Client::fields()
{
    static const QList<api::Field<Client>> list{
        field("name", &Client::name),
        field("email", &Client::email),
        field("phone", &Client::phone),
        field("address", &Client::address),
        field("gstin", &Client::gstin),
        field("stateCode", &Client::stateCode),
        field("shippingAddress", &Client::shippingAddress),
    };
    return list;
}

const QList<api::Field<Head>>& Head::fields()
{
    // Document keeps this group under "invoice", so in a stored record the number is found at
    // payload.invoice.number as well as in the record's own invoiceNumber.
    static const QList<api::Field<Head>> list{
        field("number", &Head::number),
        field("issueDate", &Head::issueDate),
        field("dueDate", &Head::dueDate),
        field("status", &Head::status),
        field("placeOfSupply", &Head::placeOfSupply),
        field("reverseCharge", &Head::reverseCharge),
        field("billOfSupply", &Head::billOfSupply),
        field("originalNumber", &Head::originalNumber),
        field("originalDate", &Head::originalDate),
        field("reason", &Head::reason),
        field("exportType", &Head::exportType),
        field("shippingBillNumber", &Head::shippingBillNumber),
        field("shippingBillDate", &Head::shippingBillDate),
        field("portCode", &Head::portCode),
    };
    return list;
}

const QList<api::Field<Payment>>& Payment::fields()
{
    // Unlike a line's, this taxRate is a plain number: it is the rate that lines without their own
    // fall back to, so there is no "none" here. bankAccountId is optional, and none means no
    // account is linked by id.
    static const QList<api::Field<Payment>> list{
        field("currency", &Payment::currency),       field("taxRate", &Payment::taxRate),
        field("discount", &Payment::discount),       field("bankAccountId", &Payment::bankAccountId),
        field("accountName", &Payment::accountName), field("accountNumber", &Payment::accountNumber),
        field("bankName", &Payment::bankName),       field("ifscCode", &Payment::ifscCode),
        field("branchName", &Payment::branchName),   field("upiId", &Payment::upiId),
    };
    return list;
}

const QList<api::Field<Signature>>& Signature::fields()
{
    static const QList<api::Field<Signature>> list{
        field("id", &Signature::id),
        field("name", &Signature::name),
        field("imageData", &Signature::imageData),
    };
    return list;
}

const QList<api::Field<Document>>& Document::fields()
{
    // Each struct member here is mapped by its own table, and items line by line through Line's.
    // ewayBill is a plain JSON object, so its inner keys need no table and pass through unchanged.
    static const QList<api::Field<Document>> list{
        field("documentType", &Document::documentType),
        field("company", &Document::company),
        field("client", &Document::client),
        field("invoice", &Document::invoice),
        field("payment", &Document::payment),
        field("signature", &Document::signature),
        field("notes", &Document::notes),
        field("items", &Document::items),
        field("ewayBill", &Document::ewayBill),
    };
    return list;
}

// Scans the lines in order and returns the first match. The pointer refers into `items`: it must
// not outlive the document, nor be used after the list is changed, since that may move the lines.
const Line* Document::line(const QString& lineId) const
{
    for (const Line& l : items)
        if (l.id == lineId)
            return &l;
    return nullptr;
}

const QList<api::Field<Stored>>& Stored::fields()
{
    using api::Sent;
    // id and createdAt are read from answers but not sent; the number, client name and payload can
    // go both ways.
    static const QList<api::Field<Stored>> list{
        field("id", &Stored::id, Sent::No),       field("invoiceNumber", &Stored::invoiceNumber),
        field("clientName", &Stored::clientName), field("createdAt", &Stored::createdAt, Sent::No),
        field("payload", &Stored::payload),
    };
    return list;
}

QFuture<QJsonObject> fetchLatestInvoice(const QString& type)
{
    return api::call(QStringLiteral("/api/invoices/latest") + typeQuery(type));
}

QFuture<QJsonObject> listInvoices(const QString& type) { return api::call(QStringLiteral("/api/invoices") + typeQuery(type)); }

QFuture<QJsonObject> fetchInvoice(const QString& number) { return api::call(documentPath(number)); }

// Replaces whatever is stored under the number without a condition. For a document that is meant
// to be new, createInvoice keeps an existing one from being overwritten.
QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload)
{
    return api::call(documentPath(number), api::JsonBody().add(QStringLiteral("payload"), payload).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> createInvoice(const QString& number, const QJsonObject& payload)
{
    RequestOptions options = api::JsonBody().add(QStringLiteral("payload"), payload).request(QStringLiteral("PUT"));
    // The request is otherwise the same as saveInvoice's; this header alone turns "create or
    // replace" into "create only". "*" matches any stored version, so the PUT goes through only
    // when there is none.
    options.headers.insert(QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*"));
    return api::call(documentPath(number), options);
}

QFuture<QJsonObject> listInvoiceSummaries(const QString& type, int limit)
{
    const QString kind = type.trimmed();
    // The first parameter takes "?" and the later ones "&". Kind "invoice" with limit 50 gives
    // "?type=invoice&view=summary&limit=50"; a blank kind gives "?view=summary&limit=50".
    QString query = kind.isEmpty() ? QStringLiteral("?view=summary")
                                   : typeQuery(kind) + QStringLiteral("&view=summary");
    // Zero or a negative limit sends no limit at all. The upper bound is not checked here, so a
    // larger number goes out as given.
    if (limit > 0)
        query += QStringLiteral("&limit=%1").arg(limit);
    return api::call(QStringLiteral("/api/invoices") + query);
}

QFuture<QJsonObject> emailInvoice(const QString& number)
{
    return api::call(documentPath(number) + QStringLiteral("/email"), api::JsonBody().request(QStringLiteral("POST")));
}

// Each call adds a print to the stored count, so it belongs once to each print; repeating a call
// that had reached the service counts the same print twice.
QFuture<QJsonObject> countPrint(const QString& number)
{
    return api::call(documentPath(number) + QStringLiteral("/printed"), api::JsonBody().request(QStringLiteral("POST")));
}

} // namespace qv::invoices
