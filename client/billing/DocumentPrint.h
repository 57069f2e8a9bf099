#pragma once
#include "pdf/BankDetails.h"
#include "pdf/DocumentPaper.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class QPrintPreviewDialog;
class QPrinter;
class QWidget;

// Printing a billing document: the same pages as its PDF on the paper chosen, drawn by the same code
// on the printer.
namespace qv::printing {

// A4 portrait with the whole sheet as the paint area (the document draws its own margins).
void setUpPrinter(QPrinter& printer, const QString& documentName);

// Draws the document's A4 pages on the printer; false when the printer cannot be painted on.
bool printDocument(QPrinter& printer, const QJsonObject& record, const QString& companyName, const BankDetails& bank);
// The document on its paper: the printer takes its page layout and the whole sheet, then the pages.
bool printDocument(QPrinter& printer, const PaperDocument& document);

// Gives a print preview's tool bar fields the room the program's roomy style sheet takes from them
// (the zoom field's value was cut off).
void fitPreviewTools(QPrintPreviewDialog& preview);

// Where print jobs go. The defaults show the system print dialog and look a print queue up by name;
// tests put their own in place (a PDF file for a queue, no dialog).
struct PrintDevices {
    // The print dialog over the printer as set up; false when the user cancels.
    std::function<bool(QWidget* parent, QPrinter& printer)> ask;
    // Points the printer at the queue of that name (empty: the system's default); false when there is none.
    std::function<bool(QPrinter& printer, const QString& name)> select;
};
PrintDevices& devices();

enum class Ask {
    AsSet,  // the print dialog unless "Print without asking" is on
    Always, // "Print with dialog..."
};

struct PrintOutcome {
    bool printed = false;
    QString message; // what happened, to show; empty when the user cancelled the dialog
};

// Prints a stored document (a register row: "billNumber", "payload", "upiQr" …) on the paper the
// settings give its kind, through the dialog or straight to the chosen printer. The service counts
// the print first (nothing is counted when the dialog is cancelled): a document printed before says
// "DUPLICATE". The report and the job are bound to `context`: once it is gone, nothing more happens.
void printStored(QWidget* context, const QJsonObject& row, const QString& companyName, const BankDetails& bank, Ask ask,
                 std::function<void(const PrintOutcome&)> report);

} // namespace qv::printing
