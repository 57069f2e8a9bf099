#pragma once
#include "gst/Returns.h"

#include <QJsonArray>

// Inside the returns: each document of the period read once, with the section it belongs to and
// its lines' figures. Shared by the GSTR-1 sections and their checks.
namespace qv::gst::returns::detail {

// Invoices to unregistered buyers in another State above this value (paise) are listed one by one.
inline constexpr qint64 kLargeB2cPaise = qint64(100000) * 100;

enum class Target {
    None,  // cancelled, or not a taxed supply
    B2b,
    B2cl,
    B2cs,
    Cdnr,
    Cdnur, // a note on a large inter-State sale to an unregistered buyer, or on an export
    Exp,   // an export
};

struct Amounts {
    qint64 taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    qint64 tax() const { return igst + cgst + sgst + cess; }
    void add(const Amounts& o, int sign = 1)
    {
        taxable += sign * o.taxable;
        igst += sign * o.igst;
        cgst += sign * o.cgst;
        sgst += sign * o.sgst;
        cess += sign * o.cess;
    }
};

struct Line {
    int index = 0;       // 1-based among the document's items
    QString name;
    QString hsn;
    QString unit;
    double quantity = 0;
    double rate = 0;     // per cent
    Amounts amounts;
};

struct Entry {
    const Document* doc = nullptr;
    QString kind;        // as the document names it
    bool note = false;
    bool debit = false;  // a debit note (notes only)
    int sign = 1;        // -1 for a credit note
    bool cancelled = false;
    QString gstin;       // the buyer's, cleaned
    QString pos;         // two digits; empty when no State is known at all
    bool inter = false;
    bool reverseCharge = false;
    Export exportSupply = Export::None; // an export, or a note on one
    qint64 valuePaise = 0; // what the buyer pays, tax included
    QList<Line> lines;
    Target target = Target::None;

    bool registered() const { return !gstin.isEmpty(); }
};

// The period's documents that are outward supplies (taxed kinds that count as sales, and notes),
// cancelled ones included, in date and number order. Quotations, receipts and kacha bills are left out.
QList<Entry> readEntries(const Books& books);

// The checks of every entry that is not cancelled, and of the seller, appended to `problems`.
void checkEntries(const Books& books, const QList<Entry>& entries, QJsonArray& problems);

QString dateText(const QDate& day); // dd-mm-yyyy, as the portal writes dates
double rupees(qint64 paise);
qint64 paiseOf(const QJsonValue& rupees); // a figure this code wrote, back to paise

} // namespace qv::gst::returns::detail
