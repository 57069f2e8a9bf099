/*
 * Paints a billing record onto a QPrinter, either directly or through a preview dialog that asks
 * for the pages.
 */
#include "billing/DocumentPrint.h"

#include "pdf/DocumentPdf.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qv::printing {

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
    // Ending the painter can fail too, so its result is returned as well as that of begin.
    return painter.end();
}

void showPrintPreview(QWidget* parent, const QJsonObject& record, const QString& companyName, const BankDetails& bank)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, record.value(QLatin1String("billNumber")).toString());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print ") + record.value(QLatin1String("billNumber")).toString());
    // The dialog emits this for each rendering of the preview and again for the real print, so the
    // document is drawn afresh on the given target. Capturing by reference relies on exec()
    // blocking until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { printDocument(*target, record, companyName, bank); });
    preview.exec();
}

} // namespace qv::printing
