/*
 * Prints stored billing documents and reports how each job ended. printStored readies a printer
 * from the saved settings, finds the queue and shows the dialog unless the job goes straight out;
 * it then has the service count the print and, once the answer is in, paints a PaperDocument. The
 * printer is held in a shared_ptr because that painting runs in a later callback. Choosing a queue
 * and asking the user both go through the replaceable functions of devices().
 */
#include "billing/DocumentPrint.h"

#include "billing/DocumentPrintSettings.h"
#include "pdf/DocumentPdf.h"
#include "rules/DocumentKinds.h"
#include "service/ApiError.h"
#include "service/InvoicesApi.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace qv::printing {

namespace {

// As the PDF writer: every font size with one decimal is a whole number of device pixels, so the
// glyphs keep the widths the layout measured.
constexpr int kResolution = 7200;

QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// The row holds its document under "payload"; the type found there becomes a kind key, the form in
// which PrintSettings files its papers.
QString documentKindOf(const QJsonObject& row)
{
    return billing::documentKind(invoices::Document::fromJson(row.value(QLatin1String("payload")).toObject()).documentType).key;
}

// Where the job went, as the user knows it.
QString destination(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return QDir::toNativeSeparators(printer.outputFileName());
    return printer.printerName();
}

void applyLastSettings(QPrinter& printer, const PrintSettings& settings)
{
    printer.setCopyCount(settings.copies);
    // The setting is a plain number cast to the enum; PrintSettings::load holds it to 0 to 3, the
    // values DuplexMode has.
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(settings.duplex));
    printer.setColorMode(settings.grayscale ? QPrinter::GrayScale : QPrinter::Color);
}

void rememberDialog(const QPrinter& printer)
{
    // Starts from what is stored, so saving keeps the papers and the chosen printer; a queue
    // picked in the dialog is not remembered.
    PrintSettings settings = PrintSettings::load();
    settings.copies = printer.copyCount();
    settings.duplex = int(printer.duplex());
    settings.grayscale = printer.colorMode() == QPrinter::GrayScale;
    settings.save();
}

} // namespace

void setUpPrinter(QPrinter& printer, const QString& documentName)
{
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(documentName);
}

bool printDocument(QPrinter& printer, const QJsonObject& record, const QString& companyName, const BankDetails& bank)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintDocument(printer, painter, record, companyName, bank);
    return painter.end();
}

bool printDocument(QPrinter& printer, const PaperDocument& document)
{
    printer.setFullPage(true);
    // Resolution and layout must be set before the painter begins, since a printer does not take a
    // new resolution in the middle of a job.
    printer.setResolution(kResolution);
    printer.setPageLayout(document.pageLayout());
    // A name given earlier wins: printStored has already set the bill number, so the title serves
    // callers that set none.
    if (printer.docName().isEmpty())
        printer.setDocName(document.title());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    document.paint(printer, painter);
    return painter.end();
}

void fitPreviewTools(QPrintPreviewDialog& preview)
{
    // A tool bar field in the compact form of a tool bar, not the form fields' 8 px padding.
    preview.setStyleSheet(QStringLiteral("QToolBar QComboBox { padding: 2px 22px 2px 6px; min-height: 0px; }"
                                         "QToolBar QComboBox QLineEdit { padding: 0px; border: none; min-height: 0px; background: transparent; }"
                                         "QToolBar QLineEdit { padding: 2px 6px; min-height: 0px; }"));
}

PrintDevices& devices()
{
    // One instance for the whole process, returned by reference: a function put in its place stays
    // in force for later prints.
    static PrintDevices d{
        [](QWidget* parent, QPrinter& printer) {
            QPrintDialog dialog(&printer, parent);
            dialog.setWindowTitle(QStringLiteral("Print ") + printer.docName());
            return dialog.exec() == QDialog::Accepted;
        },
        [](QPrinter& printer, const QString& name) {
            const QPrinterInfo info = name.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(name);
            if (info.isNull())
                return false;
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(info.printerName());
            return true;
        },
    };
    return d;
}

void printStored(QWidget* context, const QJsonObject& row, const QString& companyName, const BankDetails& bank, Ask ask,
                 std::function<void(const PrintOutcome&)> report)
{
    const PrintSettings settings = PrintSettings::load();
    const QString number = text(row, "billNumber");
    const Paper paper = settings.paperFor(documentKindOf(row));
    // Both conditions are needed: with "Print without asking" on, Ask::Always still brings up the
    // dialog.
    const bool direct = settings.withoutAsking && ask == Ask::AsSet;

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(number);
    applyLastSettings(*printer, settings);
    // A missing queue ends only a direct job. With the dialog to come, the user can still pick a
    // printer there.
    const bool found = devices().select(*printer, settings.printer);
    if (direct && !found) {
        report({false, settings.printer.isEmpty()
                           ? QStringLiteral("No printer is set up on this computer. Choose one in Settings → Printing.")
                           : QStringLiteral("The printer \"%1\" is not available. Choose another in Settings → Printing, or use "
                                            "\"Print with dialog...\".")
                                 .arg(settings.printer)});
        return;
    }
    if (!direct) {
        // The dialog shows the paper the document will print on.
        printer->setFullPage(true);
        printer->setPageLayout(PaperDocument(row, companyName, bank, paper).pageLayout());
        if (!devices().ask(context, *printer)) {
            // The empty message marks a cancel, as opposed to a failure. Returning here also
            // leaves the print uncounted.
            report({false, {}});
            return;
        }
        rememberDialog(*printer);
    }

    // The count comes before the painting because its answer decides the reprint mark: a
    // printCount of 1 prints a plain document, 2 or more sets "reprint". A job that then fails to
    // paint has been counted already.
    invoices::countPrint(number)
        .then(context,
              [row, companyName, bank, paper, printer, number, report](const QJsonObject& answer) {
                  QJsonObject printable = row;
                  const bool reprint = answer.value(QLatin1String("printCount")).toInt() > 1;
                  printable.insert(QStringLiteral("reprint"), reprint);
                  if (!printDocument(*printer, PaperDocument(printable, companyName, bank, paper))) {
                      report({false, QStringLiteral("%1 could not be printed on %2.").arg(number, destination(*printer))});
                      return;
                  }
                  report({true, QStringLiteral("Printed %1%2 on %3 (%4).")
                                    .arg(number, reprint ? QStringLiteral(" (duplicate)") : QString(), destination(*printer),
                                         paperLabel(paper))});
              })
        .onFailed(context, [report](const ApiError& error) { report({false, error.message()}); });
}

} // namespace qv::printing
