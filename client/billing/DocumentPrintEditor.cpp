// The barcode bill editor's print actions: the counter's path is scan, scan, Enter, and the bill is
// saved and printed. The register prints (from the stored record); the editor only asks it to.
#include "billing/InvoiceEditor.h"

#include "billing/EditorBarcode.h"
#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "common/FormLayout.h"
#include "format/Format.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

void InvoiceEditor::addHeadPrintButton(QHBoxLayout* row, QWidget* head)
{
    // Other kinds get no button here, and m_topSavePrint is left as it was.
    if (m_kind != QLatin1String("barcode"))
        return;
    m_topSavePrint = editor::button(QStringLiteral("Save & Print"), "primary", head);
    m_topSavePrint->setObjectName(QStringLiteral("saveAndPrintTop"));
    m_topSavePrint->setToolTip(QStringLiteral("Saves the bill and prints it (Enter in the empty barcode field)"));
    connect(m_topSavePrint, &QPushButton::clicked, this, &InvoiceEditor::saveAndPrint);
    row->addWidget(m_topSavePrint, 0, Qt::AlignBottom);
}

// Adds the lower pair of buttons and hooks the barcode field for Enter. Qt runs the filter
// installed last first, so m_barcode must have been built, with its own filter in place, before
// this is called.
void InvoiceEditor::addPrintButtons(QHBoxLayout* row, QWidget* bar)
{
    if (m_kind != QLatin1String("barcode"))
        return;
    m_print = editor::button(QStringLiteral("Print"), "", bar);
    m_print->setObjectName(QStringLiteral("printDocument"));
    m_print->setToolTip(QStringLiteral("Prints the saved bill on the paper set in Settings → Printing"));
    m_savePrint = editor::button(QStringLiteral("Save & Print"), "primary", bar);
    m_savePrint->setObjectName(QStringLiteral("saveAndPrint"));
    m_savePrint->setToolTip(QStringLiteral("Saves the bill and prints it (Enter in the empty barcode field)"));
    connect(m_print, &QPushButton::clicked, this, &InvoiceEditor::printSaved);
    connect(m_savePrint, &QPushButton::clicked, this, &InvoiceEditor::saveAndPrint);
    row->addWidget(m_print, 0, Qt::AlignTop);
    row->addWidget(m_savePrint, 0, Qt::AlignTop);
    // Installed after the barcode block's own filter, so it sees Enter first.
    m_barcode->field()->installEventFilter(this);
}

void InvoiceEditor::saveAndPrint()
{
    // Enter can arrive again while a save is running; that second press is dropped here, before
    // the print flag is touched.
    if (!businessDetailsReady() || m_store->syncStatus() == QLatin1String("saving"))
        return;
    // Raised before save() so that it is already set for whatever save() does straight away.
    m_printAfterSave = true;
    save();
}

// Emits only the number of the bill, which must have been saved; a number made of blanks counts as
// none.
void InvoiceEditor::printSaved()
{
    const QString number = m_store->invoice().number.trimmed();
    if (m_created || number.isEmpty()) {
        m_bottomMessage->showError(QStringLiteral("This bill is not saved yet: \"Save & Print\" saves and prints it."));
        return;
    }
    Q_EMIT printRequested(number);
}

bool InvoiceEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Enter saves and prints only when the field is blank and no look-up is running. After a scan
    // the field still holds the code, so that Enter goes on to BarcodeBlock's filter and is looked
    // up; a found product clears the field, and the next Enter saves. Testing m_savePrint first
    // keeps the other kinds out.
    if (m_savePrint && watched == m_barcode->field() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_barcode->field()->text().trimmed().isEmpty()
            && !m_barcode->isBusy()) {
            saveAndPrint();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
