#pragma once
#include <QList>
#include <QString>

// The kinds of billing document. Every fact that tells an invoice from a quotation, a receipt, a kacha
// bill or a barcode bill is a column of one table: the client, the PDF, numbering, e-mail, WhatsApp
// and the service's figures all read it, so a new kind is one row.
namespace qv::billing {

enum class PdfLayout {
    Tax,    // GSTIN, HSN/SAC, taxable values, tax and the GST breakdown
    Simple, // none of them
};

struct PdfTexts {
    QString title;       // "TAX INVOICE"
    QString caption;     // "ORIGINAL FOR RECIPIENT", top right
    QString numberLabel; // "Invoice #:"
    QString dateLabel;   // "Invoice Date:"
    QString lowerLabel;  // "Place of Supply:"
    QString lowerValue;  // empty: the place of supply
    // The title when the seller charges no tax (composition, unregistered, or an exempt-only bill):
    // "BILL OF SUPPLY". Empty: the title stays.
    QString untaxedTitle;
};

struct DocumentKind {
    QString key;          // `documentType` of the document and the kind it is stored under: "invoice"
    QString prefix;       // "INV"
    QString firstNumber;  // "INV-2026-001": the number when none of the kind exists yet
    QString label;        // "Invoice": registers, e-mail, WhatsApp, the party ledger
    QString editorName;   // "Invoice": the editor's "… Details", "… no.", "Save …" and refusals
    QString listTitle;    // "Sales": the register's title
    QString plural;       // "invoices": the register's loading, empty and search texts
    QString numberColumn; // "Bill #": the register's number column
    QString linesTitle;   // "Line Items": the editor's line section
    PdfLayout layout = PdfLayout::Tax;
    PdfTexts pdf;
    bool taxed = true;         // GST is charged on its lines
    bool movesStock = true;    // a saved document that is not cancelled takes its lines out of stock
    int saleSign = 1;          // how it counts in sales figures: +1 adds, -1 subtracts, 0 not a sale
    bool ewayEligible = false; // an e-way bill can be made for it
    // A note: it adjusts a saved document of a kind that takes notes, named by invoice.originalNumber,
    // and takes that document's buyer, place of supply and tax head.
    bool refersToOriginal = false;
    bool takesNotes = false; // notes may adjust it
};

// Every kind, the invoice first.
const QList<DocumentKind>& documentKinds();
// The kind of a key, blanks around it ignored; any other key, or none, is the invoice.
const DocumentKind& documentKind(const QString& key);

} // namespace qv::billing
