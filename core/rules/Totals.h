#pragma once
#include <QJsonObject>
#include <QtGlobal>

// The stored figures of a billing document, read off the GST engine (gst/Engine.h): what the document
// store's getters and the service's stored total report.
namespace qv::billing {

struct DocumentTotals {
    qint64 subtotalPaise = 0; // Σ quantity × rate over the counting lines
    qint64 discountPaise = 0; // the document discount as shared over the lines
    qint64 taxPaise = 0;      // tax charged with the bill (none under reverse charge)
    qint64 totalPaise = 0;    // the amount payable the PDF prints, whole rupees
    double totalUnits = 0;    // Σ quantities

    double subtotal() const { return subtotalPaise / 100.0; }
    double discountAmount() const { return discountPaise / 100.0; }
    double taxAmount() const { return taxPaise / 100.0; }
    double total() const { return totalPaise / 100.0; }
};

DocumentTotals computeTotals(const QJsonObject& document);

} // namespace qv::billing
