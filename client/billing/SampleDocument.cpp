/*
 * Builds the starting billing document as one JSON object, with the company, client, invoice,
 * payment and signature records, the document type, the notes and an empty item list. Each call
 * builds a new object, so edits to one result do not reach the next.
 */
#include "billing/SampleDocument.h"

#include <QJsonArray>

namespace qv::billing {

QJsonObject sampleDocument()
{
    // The keys have to match those InvoiceStore reads: its getters turn a missing or misspelt
    // group into an empty object or text without any error. The value types matter as well:
    // taxRate and discount are numbers, the two ids are JSON null and items is an array. The
    // status is capitalised here, and registers::rowStatus() lower-cases it before the register's
    // tabs compare it. The due date lies 14 days after the issue date.
    return QJsonObject{
        {QStringLiteral("company"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Northwind Creative")},
                     {QStringLiteral("email"), QStringLiteral("billing@northwindcreative.in")},
                     {QStringLiteral("phone"), QStringLiteral("+91 98300 12345")},
                     {QStringLiteral("address"), QStringLiteral("24 Lake View Road, Kolkata, India")}}},
        {QStringLiteral("documentType"), QStringLiteral("invoice")},
        {QStringLiteral("client"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Acme Ventures")},
                     {QStringLiteral("email"), QStringLiteral("accounts@acmeventures.com")},
                     {QStringLiteral("phone"), QStringLiteral("+1 415 555 0142")},
                     {QStringLiteral("address"), QStringLiteral("San Francisco, California, USA")}}},
        {QStringLiteral("invoice"),
         QJsonObject{{QStringLiteral("number"), QStringLiteral("INV-2026-001")},
                     {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                     {QStringLiteral("dueDate"), QStringLiteral("2026-05-04")},
                     {QStringLiteral("status"), QStringLiteral("Draft")}}},
        {QStringLiteral("payment"),
         QJsonObject{{QStringLiteral("currency"), QStringLiteral("INR")},
                     {QStringLiteral("taxRate"), 18},
                     {QStringLiteral("discount"), 0},
                     {QStringLiteral("bankAccountId"), QJsonValue::Null},
                     {QStringLiteral("accountName"), QString()},
                     {QStringLiteral("accountNumber"), QString()},
                     {QStringLiteral("bankName"), QString()},
                     {QStringLiteral("ifscCode"), QString()},
                     {QStringLiteral("branchName"), QString()},
                     {QStringLiteral("upiId"), QString()}}},
        {QStringLiteral("signature"),
         QJsonObject{{QStringLiteral("id"), QJsonValue::Null},
                     {QStringLiteral("name"), QString()},
                     {QStringLiteral("imageData"), QString()}}},
        {QStringLiteral("notes"),
         QStringLiteral("Thank you for your business. Please make payment by the due date and include the "
                        "invoice number in your transfer reference.")},
        {QStringLiteral("items"), QJsonArray()},
    };
}

} // namespace qv::billing
