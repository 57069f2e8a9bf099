/*
 * Fills the printing controls from the stored print settings once, while the page is built, and
 * writes them back when the save button is clicked. The combo boxes carry the value to store as
 * item data, so save() never has to parse the texts the user sees. The constructor and save() each
 * load their own copy of the settings; what links them is the controls, with the paper choices
 * kept in m_papers by document kind key.
 */
#include "settings/PrintingPage.h"

#include "billing/DocumentPrintSettings.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/Styled.h"
#include "rules/DocumentKinds.h"
#include "settings/ProfileSettingsShell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

PrintingPage::PrintingPage(const ViewContext& context, QWidget* parent)
    : SettingsPage(context.auth, QStringLiteral("printing"), parent)
{
    // Used for the initial choices only; the controls do not follow settings that are stored
    // elsewhere while the page is open.
    const printing::PrintSettings settings = printing::PrintSettings::load();
    QWidget* page = frame()->content();
    auto* title = new QLabel(QStringLiteral("Printing"), page);
    title->setProperty("role", "heading");
    column()->addWidget(title);
    column()->addWidget(paragraph(QStringLiteral("How \"Print\" prints your bills on this computer. These settings are yours: "
                                                 "other users and other computers keep their own."),
                                  page));
    addMessageLine();

    auto* paper = new Card(page, QStringLiteral("Paper"));
    paper->body()->addWidget(paragraph(QStringLiteral("A4 and A5 are sheets; 80 mm and 58 mm are the receipt rolls of counter "
                                                      "printers, printed as long as the bill."),
                                       paper));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    int row = 0;
    // One row per document kind. For the key "invoice" the combo box is named "paper-invoice" and
    // kept in m_papers under "invoice", the same key save() stores its paper by.
    for (const billing::DocumentKind& kind : billing::documentKinds()) {
        auto* choice = new QComboBox(paper);
        choice->setObjectName(QStringLiteral("paper-") + kind.key);
        for (Paper p : papers())
            choice->addItem(paperLabel(p), paperKey(p));
        // Looked up by paper key, not by position, so the order of papers() can change without
        // changing what is selected.
        choice->setCurrentIndex(choice->findData(paperKey(settings.paperFor(kind.key))));
        auto* label = fieldLabel(kind.label, FieldMark::None, paper);
        label->setBuddy(choice);
        grid->addWidget(label, row, 0);
        grid->addWidget(choice, row, 1);
        m_papers.insert(kind.key, choice);
        ++row;
    }
    // Column 2 holds nothing and takes the spare width, which keeps labels and choices together at
    // the left.
    grid->setColumnStretch(2, 1);
    paper->body()->addLayout(grid);
    m_copies = new QComboBox(paper);
    m_copies->setObjectName(QStringLiteral("taxInvoiceCopies"));
    m_copies->addItem(QStringLiteral("Original for recipient only"), 1);
    m_copies->addItem(QStringLiteral("Original and duplicate for transporter"), 2);
    m_copies->addItem(QStringLiteral("Original, duplicate and triplicate for supplier"), 3);
    // The item data is the number of copies: a stored 2 selects the second entry. A number that is
    // not listed gives -1 from findData, raised to 0, so the first entry is selected and the next
    // save stores 1.
    m_copies->setCurrentIndex(std::max(0, m_copies->findData(settings.taxInvoiceCopies)));
    paper->body()->addWidget(stackedField(fieldLabel(QStringLiteral("Copies of a tax invoice (print and download)")), m_copies));
    column()->addWidget(paper);

    auto* printer = new Card(page, QStringLiteral("Printer"));
    m_printer = new QComboBox(printer);
    m_printer->setObjectName(QStringLiteral("printer"));
    m_printer->addItem(QStringLiteral("The system's default printer"), QString());
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        m_printer->addItem(name, name);
    // A stored printer that is not installed at the moment still gets an entry with its plain name
    // as data. Without it the choice would fall back to the system default, and saving any other
    // setting would lose the user's printer.
    if (!settings.printer.isEmpty() && m_printer->findData(settings.printer) < 0)
        m_printer->addItem(QStringLiteral("%1 (not available now)").arg(settings.printer), settings.printer);
    m_printer->setCurrentIndex(std::max(0, m_printer->findData(settings.printer)));
    printer->body()->addWidget(stackedField(fieldLabel(QStringLiteral("Printer")), m_printer));
    m_withoutAsking = new QCheckBox(QStringLiteral("Print without asking"), printer);
    m_withoutAsking->setObjectName(QStringLiteral("withoutAsking"));
    m_withoutAsking->setChecked(settings.withoutAsking);
    printer->body()->addWidget(m_withoutAsking);
    printer->body()->addWidget(paragraph(QStringLiteral("\"Print\" then prints at once on this printer, with the copies and options "
                                                        "last chosen in the print dialog. \"Print with dialog...\" in a bill's menu "
                                                        "still opens the dialog. A bill printed before says \"DUPLICATE\" under its title."),
                                         printer));
    column()->addWidget(printer);

    m_save = new QPushButton(QStringLiteral("Save printing settings"), page);
    m_save->setProperty("variant", "primary");
    connect(m_save, &QPushButton::clicked, this, &PrintingPage::save);
    column()->addWidget(m_save, 0, Qt::AlignLeft);
    column()->addStretch(1);
}

void PrintingPage::save()
{
    // Starts from the stored settings instead of an empty set, so values this page has no control
    // for are carried through the save.
    printing::PrintSettings settings = printing::PrintSettings::load();
    for (auto it = m_papers.cbegin(); it != m_papers.cend(); ++it) {
        // A choice without a readable paper key is skipped, which leaves the paper loaded for that
        // kind as it was.
        if (const std::optional<Paper> p = paperFromKey(it.value()->currentData().toString()))
            settings.papers.insert(it.key(), *p);
    }
    // The data is the bare printer name; the visible text may carry the "(not available now)"
    // suffix. The default entry stores an empty name.
    settings.printer = m_printer->currentData().toString();
    settings.withoutAsking = m_withoutAsking->isChecked();
    settings.taxInvoiceCopies = m_copies->currentData().toInt();
    settings.save();
    setSuccessText(QStringLiteral("Printing settings saved."));
}

} // namespace qv
