#pragma once
#include "pdf/DocumentPaper.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

// How this computer's user prints billing documents, kept in the per-user settings: the paper of
// each document kind, the printer, and whether "Print" goes straight to it.
namespace qv::printing {

struct PrintSettings {
    QHash<QString, Paper> papers; // by document kind key; a kind not set prints on A4
    QString printer;              // empty: the system's default printer
    bool withoutAsking = false;   // "Print" prints at once; the print dialog stays in "Print with dialog..."
    // What the print dialog was last left at; prints without asking use the same.
    int copies = 1;
    int duplex = 0;     // QPrinter::DuplexMode
    bool grayscale = false;
    // Copies of a tax invoice in one print or download: 1 the original for the recipient, 2 with the
    // duplicate for the transporter, 3 with the triplicate for the supplier.
    int taxInvoiceCopies = 1;

    Paper paperFor(const QString& kind) const;
    // The record's "copies" for the billing PDF: "original", then "duplicate", "triplicate".
    QJsonArray copyKeys() const;

    static PrintSettings load();
    void save() const;
};

} // namespace qv::printing
