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
    return painter.end();
}

void fitPreviewTools(QPrintPreviewDialog& preview)
{
    // A tool bar field in the compact form of a tool bar, not the form fields' 8 px padding.
    preview.setStyleSheet(QStringLiteral("QToolBar QComboBox { padding: 2px 22px 2px 6px; min-height: 0px; }"
                                         "QToolBar QComboBox QLineEdit { padding: 0px; border: none; min-height: 0px; background: transparent; }"
                                         "QToolBar QLineEdit { padding: 2px 6px; min-height: 0px; }"));
}

void showPrintPreview(QWidget* parent, const QJsonObject& record, const QString& companyName, const BankDetails& bank)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, record.value(QLatin1String("billNumber")).toString());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print ") + record.value(QLatin1String("billNumber")).toString());
    fitPreviewTools(preview);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) { printDocument(*target, record, companyName, bank); });
    preview.exec();
}

} // namespace qv::printing
