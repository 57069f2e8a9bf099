#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>

// Billing documents: "/api/invoices". Numbers in paths and the kind in "?type=" travel as URI
// components. An answer without JSON resolves as an empty object.
namespace qv::invoices {

// A label and value a line carries (a kacha bill's optician fields, a product's own fields).
struct CustomField : api::Record<CustomField> {
    QString label;
    QString value;

    static const QList<api::Field<CustomField>>& fields();
    bool operator==(const CustomField&) const = default;
};

// One line of a billing document. Its tax rate none: the document's rate applies.
struct Line : api::Record<Line> {
    QString id; // eight letters and digits, unique within the document
    QString productName;
    QString description;
    QString hsnSac;
    QString unit;
    std::optional<double> taxRate;
    bool taxInclusive = false; // the rate includes GST
    double quantity = 0;
    double rate = 0;
    double mrp = 0;
    double cost = 0;
    double discount = 0;
    QString discountType; // "percent" or "amount"
    QString barcode;
    QList<CustomField> customFields;

    static const QList<api::Field<Line>>& fields();
    bool operator==(const Line&) const = default;
};

// The seller.
struct Company : api::Record<Company> {
    QString name;
    QString email;
    QString phone;
    QString address;
    QString gstin;
    QString stateCode;
    QString registrationType; // "Regular", "Composition"…
    QString logoUrl;

    static const QList<api::Field<Company>>& fields();
    bool operator==(const Company&) const = default;
};

// The buyer (or payee).
struct Client : api::Record<Client> {
    QString name;
    QString email;
    QString phone;
    QString address;
    QString gstin;
    QString stateCode;
    QString shippingAddress;

    static const QList<api::Field<Client>>& fields();
    bool operator==(const Client&) const = default;
};

// The document's own details (the group "invoice" for every kind); a note names the document it adjusts.
struct Head : api::Record<Head> {
    QString number;
    QString issueDate; // YYYY-MM-DD
    QString dueDate;
    QString status;        // "Draft", "Sent", "Paid", "Overdue"
    QString placeOfSupply; // a State code; empty: from the buyer
    bool reverseCharge = false;
    bool billOfSupply = false;
    QString originalNumber;
    QString originalDate;
    QString reason;
    QString exportType; // "WPAY", "WOPAY"; empty: a supply within India
    QString shippingBillNumber;
    QString shippingBillDate; // YYYY-MM-DD
    QString portCode;         // six letters and digits, as INNSA1

    static const QList<api::Field<Head>>& fields();
    bool operator==(const Head&) const = default;
};

// The terms: currency, the document's tax rate and discount, and the bank account it names.
struct Payment : api::Record<Payment> {
    QString currency;
    double taxRate = 0;
    double discount = 0;
    std::optional<qint64> bankAccountId;
    QString accountName;
    QString accountNumber;
    QString bankName;
    QString ifscCode;
    QString branchName;
    QString upiId;

    static const QList<api::Field<Payment>>& fields();
    bool operator==(const Payment&) const = default;
};

struct Signature : api::Record<Signature> {
    std::optional<qint64> id;
    QString name;
    QString imageData; // a data: URL

    static const QList<api::Field<Signature>>& fields();
    bool operator==(const Signature&) const = default;
};

// A billing document of any kind, as the service keeps it in a record's payload and the editor in
// its draft. Its e-way bill is carried as it came.
struct Document : api::Record<Document> {
    QString documentType; // the kind's key: "invoice", "quotation", "kacha", "credit-note"…
    Company company;
    Client client;
    Head invoice;
    Payment payment;
    Signature signature;
    QString notes;
    QList<Line> items;
    QJsonObject ewayBill;

    static const QList<api::Field<Document>>& fields();
    bool operator==(const Document&) const = default;
    // The line with this id, or null.
    const Line* line(const QString& lineId) const;
};

// A stored billing document: its number, when it was made and the document itself.
struct Stored : api::Record<Stored> {
    qint64 id = 0;
    QString invoiceNumber;
    QString clientName;
    QString createdAt;
    Document payload;

    static const QList<api::Field<Stored>>& fields();
    bool operator==(const Stored&) const = default;
};

// GET /api/invoices/latest[?type=K] → { invoice }. A blank kind sends no query.
QFuture<QJsonObject> fetchLatestInvoice(const QString& type = QStringLiteral("invoice"));
// GET /api/invoices[?type=K] → { invoices }, newest first.
QFuture<QJsonObject> listInvoices(const QString& type = QStringLiteral("invoice"));
// GET /api/invoices/{number} → { invoice }
QFuture<QJsonObject> fetchInvoice(const QString& number);
// PUT /api/invoices/{number} { payload } → { invoice }; creates or replaces the document.
QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload);
// The same PUT with If-None-Match: *: creates the document, or fails with 412 when the number is
// already stored (which stays as it was).
QFuture<QJsonObject> createInvoice(const QString& number, const QJsonObject& payload);
// GET /api/invoices?type=K&view=summary → { invoices }: the rows of a register, newest first. Each
// record's payload may be whole or hold only the fields a row reads.
// With a `limit` (1 to 10,000): the newest that many, and "more": true when older ones were left out.
QFuture<QJsonObject> listInvoiceSummaries(const QString& type = QStringLiteral("invoice"), int limit = 0);
// POST /api/invoices/{number}/email {} → { message }
QFuture<QJsonObject> emailInvoice(const QString& number);
// POST /api/invoices/{number}/printed {} → { printCount }: one more print, this one included.
QFuture<QJsonObject> countPrint(const QString& number);

} // namespace qv::invoices
