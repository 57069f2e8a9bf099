#include "rules/DocumentKinds.h"

namespace qv::billing {

namespace {

QList<DocumentKind> table()
{
    const PdfTexts taxInvoice{QStringLiteral("TAX INVOICE"), QStringLiteral("ORIGINAL FOR RECIPIENT"), QStringLiteral("Invoice #:"),
                              QStringLiteral("Invoice Date:"), QStringLiteral("Place of Supply:"), {}, QStringLiteral("BILL OF SUPPLY")};
    return {
        {.key = QStringLiteral("invoice"),
         .prefix = QStringLiteral("INV"),
         .firstNumber = QStringLiteral("INV-2026-001"),
         .label = QStringLiteral("Invoice"),
         .editorName = QStringLiteral("Invoice"),
         .listTitle = QStringLiteral("Sales"),
         .plural = QStringLiteral("invoices"),
         .numberColumn = QStringLiteral("Bill #"),
         .linesTitle = QStringLiteral("Line Items"),
         .layout = PdfLayout::Tax,
         .pdf = taxInvoice,
         .taxed = true,
         .movesStock = true,
         .saleSign = 1,
         .ewayEligible = true,
         .takesNotes = true},
        {.key = QStringLiteral("quotation"),
         .prefix = QStringLiteral("QT"),
         .firstNumber = QStringLiteral("QT-2026-001"),
         .label = QStringLiteral("Quotation"),
         .editorName = QStringLiteral("Quotation"),
         .listTitle = QStringLiteral("Quotations"),
         .plural = QStringLiteral("quotations"),
         .numberColumn = QStringLiteral("Quote #"),
         .linesTitle = QStringLiteral("Line Items"),
         .layout = PdfLayout::Tax,
         .pdf = {QStringLiteral("QUOTATION"), QStringLiteral("VALID FOR CUSTOMER REVIEW"), QStringLiteral("Quotation #:"),
                 QStringLiteral("Quotation Date:"), QStringLiteral("Place of Supply:"), {}},
         .taxed = true,
         .movesStock = false,
         .saleSign = 0,
         .ewayEligible = false},
        {.key = QStringLiteral("receipt"),
         .prefix = QStringLiteral("RCP"),
         .firstNumber = QStringLiteral("RCP-2026-001"),
         .label = QStringLiteral("Receipt"),
         .editorName = QStringLiteral("Receipt"),
         .listTitle = QStringLiteral("Receipts"),
         .plural = QStringLiteral("receipts"),
         .numberColumn = QStringLiteral("Receipt #"),
         .linesTitle = QStringLiteral("Receipt Items"),
         .layout = PdfLayout::Simple,
         .pdf = {QStringLiteral("RECEIPT"), QStringLiteral("PAYMENT RECEIPT"), QStringLiteral("Receipt #:"), QStringLiteral("Receipt Date:"),
                 QStringLiteral("Payment For:"), QStringLiteral("Receipt")},
         .taxed = false,
         .movesStock = true,
         .saleSign = 1,
         .ewayEligible = false},
        {.key = QStringLiteral("kacha"),
         .prefix = QStringLiteral("KB"),
         .firstNumber = QStringLiteral("KB-2026-001"),
         .label = QStringLiteral("Kachaa Bill"),
         .editorName = QStringLiteral("Kachaa Bill"),
         .listTitle = QStringLiteral("Kachaa Bills"),
         .plural = QStringLiteral("kachaa bills"),
         .numberColumn = QStringLiteral("Bill #"),
         .linesTitle = QStringLiteral("Kachaa Bill Items"),
         .layout = PdfLayout::Simple,
         .pdf = {QStringLiteral("KACHAA BILL"), QStringLiteral("ESTIMATE / KACHAA BILL"), QStringLiteral("Bill #:"), QStringLiteral("Bill Date:"),
                 QStringLiteral("Bill Type:"), QStringLiteral("Kachaa Bill")},
         .taxed = false,
         .movesStock = true,
         .saleSign = 1,
         .ewayEligible = false},
        {.key = QStringLiteral("barcode"),
         .prefix = QStringLiteral("BINV"),
         .firstNumber = QStringLiteral("BINV-2026-001"),
         .label = QStringLiteral("Barcode Invoice"),
         .editorName = QStringLiteral("Invoice"),
         .listTitle = QStringLiteral("Barcode Invoices"),
         .plural = QStringLiteral("barcode invoices"),
         .numberColumn = QStringLiteral("Bill #"),
         .linesTitle = QStringLiteral("Line Items"),
         .layout = PdfLayout::Tax,
         .pdf = taxInvoice,
         .taxed = true,
         .movesStock = true,
         .saleSign = 1,
         .ewayEligible = true,
         .takesNotes = true},
        // A note's lower cells print the invoice it adjusts; its place of supply goes beside the buyer.
        {.key = QStringLiteral("credit-note"),
         .prefix = QStringLiteral("CN"),
         .firstNumber = QStringLiteral("CN-2026-001"),
         .label = QStringLiteral("Credit Note"),
         .editorName = QStringLiteral("Credit Note"),
         .listTitle = QStringLiteral("Credit Notes"),
         .plural = QStringLiteral("credit notes"),
         .numberColumn = QStringLiteral("Note #"),
         .linesTitle = QStringLiteral("Line Items"),
         .layout = PdfLayout::Tax,
         .pdf = {QStringLiteral("CREDIT NOTE"), QStringLiteral("ORIGINAL FOR RECIPIENT"), QStringLiteral("Credit Note #:"),
                 QStringLiteral("Credit Note Date:"), QStringLiteral("Original Invoice #:"), {}, {}},
         .taxed = true,
         .movesStock = true, // a sales return brings its lines back (rules/Notes.h)
         .saleSign = -1,
         .ewayEligible = false,
         .refersToOriginal = true},
        {.key = QStringLiteral("debit-note"),
         .prefix = QStringLiteral("DN"),
         .firstNumber = QStringLiteral("DN-2026-001"),
         .label = QStringLiteral("Debit Note"),
         .editorName = QStringLiteral("Debit Note"),
         .listTitle = QStringLiteral("Debit Notes"),
         .plural = QStringLiteral("debit notes"),
         .numberColumn = QStringLiteral("Note #"),
         .linesTitle = QStringLiteral("Line Items"),
         .layout = PdfLayout::Tax,
         .pdf = {QStringLiteral("DEBIT NOTE"), QStringLiteral("ORIGINAL FOR RECIPIENT"), QStringLiteral("Debit Note #:"),
                 QStringLiteral("Debit Note Date:"), QStringLiteral("Original Invoice #:"), {}, {}},
         .taxed = true,
         .movesStock = false,
         .saleSign = 1,
         .ewayEligible = false,
         .refersToOriginal = true},
    };
}

} // namespace

const QList<DocumentKind>& documentKinds()
{
    static const QList<DocumentKind> kinds = table();
    return kinds;
}

const DocumentKind& documentKind(const QString& key)
{
    const QList<DocumentKind>& kinds = documentKinds();
    const QString k = key.trimmed();
    for (const DocumentKind& kind : kinds) {
        if (kind.key == k)
            return kind;
    }
    return kinds.first();
}

} // namespace qv::billing
