#pragma once
#include "gst/Engine.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// GST returns from the books: GSTR-1 as the GST portal's offline tool imports it, GSTR-3B in the
// portal's JSON, and the checks that list what the portal would refuse or misread. This is the one
// place that knows the portal's shapes (with ReturnsSheets.h for its Excel layout): a change of the
// portal's schema is an edit here and a new golden file in tests/fixtures/returns.
//
// Every tax figure comes from the engine. Money is summed in paise and written in rupees, so the
// figures of every section add up to the documents' own.
namespace qv::gst::returns {

// A return's period: one month, or a calendar quarter for quarterly filers.
struct Period {
    QDate first;
    QDate last;

    QString fp() const;      // "MMYYYY" of the last month, as the portal names a period
    QString key() const;     // "2025-05" or "2025-Q2"
    QString label() const;   // "May 2025" or "Apr–Jun 2025"
};
// "2025-05" (a month) or "2025-Q2" (April to June); none for anything else.
std::optional<Period> parsePeriod(const QString& text);

struct Seller {
    QString gstin;
    QString state;                      // two digits; the GSTIN's when the profile names none
    bool turnoverAboveFiveCrore = false; // HSN codes of 6 digits instead of 4
    Registration registration = Registration::Regular; // a composition or unregistered seller files neither return
};

// A stored billing document.
struct Document {
    QString number;
    QDate day;           // its issue date, else the day it was first saved
    QJsonObject payload;
    QString storedKind;  // the kind it is stored under, for a payload that names none
};

// A stored purchase with the tax figures the service computed when it was saved.
struct Purchase {
    qint64 id = 0;
    QString supplierName;
    QDate day;           // the supplier's bill date, else the day it was recorded
    QJsonObject payload;
};

struct Books {
    Seller seller;
    Period period;
    QList<Document> documents;          // the period's documents, of every kind and status
    QHash<QString, Document> originals; // by number: the invoices the period's notes name, of any period
    QHash<QString, QString> partyGstins; // customers' GSTINs by their names, trimmed and case-folded
    QList<Purchase> purchases;          // the period's purchases
};

// Document kinds of the notes that correct an invoice (the table of kinds may not hold them yet).
inline constexpr const char* kCreditNote = "credit-note";
inline constexpr const char* kDebitNote = "debit-note";

// GSTR-1: `gstin`, `fp` and the sections that have entries (b2b, b2cl, b2cs, cdnr, cdnur, nil, hsn,
// doc_issue), plus what the portal does not take: `problems` (a document the portal would refuse or
// misread: `number`, `documentType`, `date`, `problem`, `fix`), `summary` (per section: `section`,
// `title`, `count`, `value`, `taxable`, `igst`, `cgst`, `sgst`, `cess`) and `totals` (the month's
// taxable value and tax over every section, notes signed).
QJsonObject gstr1(const Books& books);

// GSTR-3B: `gstin`, `ret_period`, `sup_details` (3.1), `inter_sup` (3.2) and `itc_elg` (4) in the
// portal's shape, read off the GSTR-1 of the same books and the period's purchases, plus `summary`
// (the same figures as rows: `table`, `label`, `taxable`, `igst`, `cgst`, `sgst`, `cess`) and
// `problems` (purchases whose tax cannot be claimed: `purchaseId`, `supplierName`, `date`,
// `problem`, `fix`).
QJsonObject gstr3b(const Books& books);
QJsonObject gstr3b(const Books& books, const QJsonObject& gstr1Answer);

// The file the portal takes: an answer without the keys this service adds.
QJsonObject portalFile(const QJsonObject& answer);
// "GSTR1_<GSTIN>_<MMYYYY>.json" of a GSTR-1 answer.
QString gstr1FileName(const QJsonObject& answer);

// The sales register of the period: every document that is a sale or a note, in date and number
// order, as rows of `date` (ISO), `number`, `documentType`, `kind` (its label), `customer`,
// `gstin`, `placeOfSupply`, `taxable`, `cgst`, `sgst` (UTGST in a Union Territory), `igst`, `tax`,
// `total` and `status`. Credit notes count negative; a cancelled document shows no amounts.
QJsonArray salesRegister(const Books& books);
// The register as a CSV file (core/csv): a heading line and one line per row.
QByteArray salesRegisterCsv(const QJsonArray& rows);

// The GST rates the portal accepts, in per cent.
const QList<double>& gstRates();
bool isGstRate(double rate);

// A purchase's tax from its stored payload (`items` with quantity, purchasePrice, taxRate and
// taxInclusive; `supplierGstin`, `supplierState`, `reverseCharge`, `placeOfSupply`): the supplier's
// State against ours (the place of supply), IGST when they differ. Lines count with a name and a
// quantity above 0.
DocumentFigures purchaseFigures(const QJsonObject& payload);
// Whether the payload carries tax data at all (an older purchase has none).
bool purchaseHasTax(const QJsonObject& payload);

// The portal's unit code (UQC) for a unit as people write it ("pcs", "Kg", "litre"); "OTH" for
// others. A service (SAC 99…) has "NA".
QString uqc(const QString& unit, const QString& hsnSac);
// "NOS-NUMBERS": the code with the name the offline tool's workbook shows.
QString uqcLabel(const QString& code);

} // namespace qv::gst::returns
