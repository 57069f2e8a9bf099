// Printing draws the same pages as the PDF: a document printed to a PDF file through the printer
// path has the PDF's page count and, page by page, its text (pdftotext).
#include "billing/DocumentPrint.h"
#include "common/Branding.h"
#include "pdf/DocumentPdf.h"
#include "support/Screens.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QStyleOptionFrame>
#include <QFile>
#include <QJsonArray>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;

namespace {

// The text of each page, as pdftotext lays it out.
QStringList pageTexts(const QString& pdfPath)
{
    // pdftotext ends each page with a form feed, so splitting two pages gives three parts, the
    // last one empty; that part is dropped. If the tool gives no output, the list ends up empty.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // Collapses runs of blanks and line breaks, so small differences in spacing between the two
    // PDFs do not count; the words and their order still do.
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

} // namespace

class TstDocumentPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The zoom field is measured in the program's own style, so the style must be in place before
    // a widget is created.
    void initTestCase() { applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance())); }

    // The print preview's zoom field, in the program's style, shows its whole value.
    void previewZoomFieldFits()
    {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer);
        printing::fitPreviewTools(preview);
        preview.resize(1024, 640);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTest::qWait(100);
        test::grabToPng(&preview, QStringLiteral("print-preview-1024x640"));
        // The preview offers no accessor for its zoom field, so it is found as the editable combo
        // box among its children.
        QComboBox* zoom = nullptr;
        for (QComboBox* c : preview.findChildren<QComboBox*>())
            if (c->isEditable())
                zoom = c;
        QVERIFY(zoom);
        QLineEdit* edit = zoom->lineEdit();
        // Asks the style for the area left for text inside the frame and padding. The field's full
        // size would hide clipping caused by the style.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QFontMetrics fm(edit->font());
        // Measured against a fixed "100.0%" and not the current value, which depends on the
        // window's size and may be shorter.
        QVERIFY2(text.width() >= fm.horizontalAdvance(QStringLiteral("100.0%")) && text.height() >= fm.height(),
                 qPrintable(QStringLiteral("%1x%2 for %3").arg(text.width()).arg(text.height()).arg(edit->text())));
    }

    void printedPagesAreThePdfPages()
    {
        // Enough lines to run past one page, so page breaks are compared too.
        QJsonArray items;
        for (int i = 1; i <= 45; ++i)
            items.append(QJsonObject{{"productName", QStringLiteral("Steel rod %1 mm").arg(i)}, {"hsnSac", "7214"}, {"quantity", i},
                                     {"rate", 125.5}});
        const QJsonObject payload{{"documentType", "invoice"},
                                  {"company", QJsonObject{{"name", "Sharma Hardware"}, {"address", "12 MG Road, Pune"}}},
                                  {"client", QJsonObject{{"name", "Kiran Mehra"}}},
                                  {"payment", QJsonObject{{"taxRate", 18}}},
                                  {"items", items}};
        const QJsonObject record{{"payload", payload}, {"billNumber", "INV-204"}, {"date", "2026-12-15"}, {"customer", "Kiran Mehra"}};

        QTemporaryDir dir;
        const QString pdfPath = dir.filePath(QStringLiteral("document.pdf"));
        // Both files are made from the same record, business name and bank details, so a
        // difference can come only from the drawing path.
        writeDocumentPdf(pdfPath, record, QStringLiteral("Sharma Hardware"), BankDetails{});

        const QString printedPath = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printing::setUpPrinter(printer, QStringLiteral("INV-204"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printedPath);
        QVERIFY(printing::printDocument(printer, record, QStringLiteral("Sharma Hardware"), BankDetails{}));

        const QStringList pdf = pageTexts(pdfPath);
        const QStringList printed = pageTexts(printedPath);
        // Also catches a failed pdftotext, whose two empty lists would otherwise compare as equal.
        QVERIFY2(pdf.size() >= 2, "the fixture should span pages");
        QCOMPARE(printed.size(), pdf.size());
        for (qsizetype i = 0; i < pdf.size(); ++i)
            QCOMPARE(printed.at(i), pdf.at(i));
        // Equal pages could both lack the content, so the invoice number is looked for as well.
        QVERIFY(printed.first().contains(QStringLiteral("INV-204")));
    }
};

QTEST_MAIN(TstDocumentPrint)
#include "tst_document_print.moc"
