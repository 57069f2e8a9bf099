#pragma once
#include <QJsonObject>
#include <QtGlobal>

// The totals of a billing document, shared by the client's document store and the service's stored
// totals.
//
// Arithmetic is decimal, not binary floating point: every number is read as the shortest decimal that
// prints it (0.1 is one tenth) and kept to six decimals; a line's amount (quantity × rate) is kept to
// 1e-8 rupee, its share of the document discount is rounded to 1e-8 rupee, and the taxes are summed
// exactly. Each money figure is then rounded once to the paisa, halves away from zero, and the total is
// the sum of the rounded figures (subtotal − discount + tax, not below 0), so the figures always add up.
// Documents with absurd amounts (beyond about ten thousand crore on one line) fall back to long double.
namespace qv::billing {

struct DocumentTotals {
    qint64 subtotalPaise = 0;
    qint64 discountPaise = 0;
    qint64 taxPaise = 0;
    qint64 totalPaise = 0;
    double totalUnits = 0; // sum of quantities, to six decimals

    double subtotal() const { return subtotalPaise / 100.0; }
    double discountAmount() const { return discountPaise / 100.0; }
    double taxAmount() const { return taxPaise / 100.0; }
    double total() const { return totalPaise / 100.0; }
};

// Totals over the counting lines of a document (its payment, items and documentType):
// subtotal = Σ quantity × rate; discount = payment.discount; tax (none for receipts and kacha bills) =
// Σ max(0, amount − amount × discount / subtotal) × rate / 100 with each line's taxRate, falling back to
// payment.taxRate when the line's is null or missing, then to 0 (a line rate of 0 stays 0).
DocumentTotals computeTotals(const QJsonObject& document);

} // namespace qv::billing
