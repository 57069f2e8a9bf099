#pragma once
#include <QJsonObject>
#include <QList>
#include <QtGlobal>

// The totals of a billing document: the figures the client's document store and the service keep, and
// the breakdown a printed document shows (line amounts, tax groups with their CGST/SGST halves, the
// payable amount in whole rupees and its round-off).
//
// Arithmetic is decimal, not binary floating point: every number is read as the shortest decimal that
// prints it (0.1 is one tenth) and kept to six decimals; a line's amount (quantity × rate) is kept to
// 1e-8 rupee, its share of the document discount is rounded to 1e-8 rupee, and taxes are exact. Amounts
// too large for 128-bit integers (far beyond any real document) are approximated instead.
namespace qv::billing {

// One counting line, its numbers as read from the document (missing ones as 0).
struct LineInput {
    double quantity = 0;
    double rate = 0;
    double taxRate = 0; // after the fallbacks of lineTaxRate
    double mrp = 0;
};

// A line's own figures, before the document discount.
struct LineFigures {
    double amount = 0; // quantity × rate
    double tax = 0;    // amount × taxRate / 100; 0 on untaxed documents
    double total = 0;  // amount + tax
};

// The lines at one tax rate, in order of the rate's first line.
struct TaxGroup {
    double taxRate = 0;
    qsizetype firstLine = 0; // index into the lines
    double taxable = 0;      // Σ line amount less its discount share, not below 0 per line
    double cgst = 0;         // half of the tax at half the rate
    double sgst = 0;
    double tax = 0;

    double halfRate() const { return taxRate / 2; }
};

// What a printed document shows, unrounded (each figure the nearest double to its exact decimal).
struct DocumentBreakdown {
    QList<LineFigures> lines;
    QList<TaxGroup> groups; // taxed documents only
    double subtotal = 0;    // Σ line amounts
    double taxable = 0;     // taxed: Σ group taxable; untaxed: subtotal − discount, not below 0
    double cgst = 0;
    double sgst = 0;
    double tax = 0;
    double exactTotal = 0;    // taxable + tax
    qint64 payableRupees = 0; // exact total to the paisa, then to whole rupees, halves upward
    qint64 roundOffPaise = 0; // payable − exact total (to the paisa)
    double savings = 0;       // Σ (mrp − rate) × quantity over lines whose mrp is above the rate
};

struct DocumentTotals {
    // Stored figures: each rounded once to the paisa (halves away from zero); total = subtotal −
    // discount + tax, not below 0, so they always add up.
    qint64 subtotalPaise = 0;
    qint64 discountPaise = 0;
    qint64 taxPaise = 0;
    qint64 totalPaise = 0;
    double totalUnits = 0; // sum of quantities
    DocumentBreakdown breakdown;

    double subtotal() const { return subtotalPaise / 100.0; }
    double discountAmount() const { return discountPaise / 100.0; }
    double taxAmount() const { return taxPaise / 100.0; }
    double total() const { return totalPaise / 100.0; }
};

// A line's own figures.
LineFigures lineFigures(const LineInput& line, bool taxed);

// Totals over lines with a document discount. Each line's discount share is discount × amount /
// subtotal (none when the subtotal is not positive); its tax is max(0, amount − share) × taxRate / 100.
DocumentTotals computeTotals(const QList<LineInput>& lines, double discount, bool taxed);

// Totals over the counting lines of a document (its payment, items and documentType): receipts and
// kacha bills are untaxed; the discount is payment.discount.
DocumentTotals computeTotals(const QJsonObject& document);

} // namespace qv::billing
