// The reports screen's widgets: header with the kind tabs, the filter panel, and the two kinds' cards
// and panels.
#include "billing/EditorWidgets.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "payments/DuesCards.h"
#include "common/Styled.h"
#include "reports/ReportPanel.h"
#include "reports/ReportRules.h"
#include "reports/ReportsDashboard.h"
#include "shell/WorkspaceShell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qv {

namespace {

// The date that stands for "no date": shown as the empty field's placeholder.
const QDate kNoDate(1900, 1, 1);

// Every card gets the same stretch factor, so the cards share the row's width equally. The
// returned layout has no parent yet; the caller must add it to a column with addLayout, which
// takes it over.
QHBoxLayout* cardRow(const QList<MetricCard*>& cards)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    for (MetricCard* card : cards)
        row->addWidget(card, 1);
    return row;
}

} // namespace

// Builds the screen from top to bottom. The builders fill the widget members as they go, so
// nothing that uses those members may run before this returns. The page itself is returned without
// a parent, and the caller has to place it.
QWidget* ReportsDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    column->addWidget(buildHeader(page));
    column->addWidget(buildFilters(page));
    m_message = new MessageLine(page);
    m_message->setObjectName(QStringLiteral("reportsMessage"));
    column->addWidget(m_message);
    m_bodies = new QStackedWidget(page);
    // The order of these two calls fixes the stack's indexes: 0 is the financial body, 1 the
    // ledger body. Code that switches by index depends on it.
    m_bodies->addWidget(buildFinancial(m_bodies));
    m_bodies->addWidget(buildLedger(m_bodies));
    column->addWidget(m_bodies);
    // Takes up spare height, so that a short report stays at the top instead of being spread down
    // the page.
    column->addStretch(1);
    return page;
}

QWidget* ReportsDashboard::buildHeader(QWidget* page)
{
    auto* header = new QWidget(page);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(roleLabel(QStringLiteral("Reports"), "heading", header));
    QHBoxLayout* tabs = tabBarRow(header);
    // The row is the layout of a bar widget of its own. The tabs become children of that bar, and
    // the bar, not the layout, is then placed under the heading.
    QWidget* tabBar = tabs->parentWidget();
    m_financialTab = tabButton(QStringLiteral("Financial Summary"), tabBar);
    m_ledgerTab = tabButton(QStringLiteral("Ledger Account"), tabBar);
    // The tabs take focus from the Tab key but not from a mouse click, so clicking one leaves the
    // keyboard focus where it was.
    for (QPushButton* tab : {m_financialTab, m_ledgerTab})
        tab->setFocusPolicy(Qt::TabFocus);
    connect(m_financialTab, &QPushButton::clicked, this, [this] { setKind(Kind::Financial); });
    connect(m_ledgerTab, &QPushButton::clicked, this, [this] { setKind(Kind::Ledger); });
    tabs->addWidget(m_financialTab);
    tabs->addWidget(m_ledgerTab);
    titles->addWidget(tabBar, 0, Qt::AlignLeft);
    h->addLayout(titles, 1);
    m_download = new QPushButton(QStringLiteral("Download PDF"), header);
    m_download->setProperty("variant", "primary");
    connect(m_download, &QPushButton::clicked, this, &ReportsDashboard::downloadPdf);
    h->addWidget(m_download, 0, Qt::AlignTop);
    return header;
}

// Makes one of the two date fields. The minimum date doubles as "empty": a QDateEdit shows its
// special text whenever its date equals its minimum, so a field at 1 January 1900 reads
// "dd/mm/yyyy". If the minimum were another date, the placeholder would not appear for kNoDate.
QDateEdit* ReportsDashboard::dateField(QWidget* parent)
{
    QDateEdit* edit = editor::dateBox("reportDate", parent);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral("dd/mm/yyyy"));
    edit->setMinimumWidth(150);
    // Read-only outside "Custom Date": greyed so that it does not invite typing.
    edit->setStyleSheet(edit->styleSheet() + QStringLiteral("QDateEdit[locked=\"true\"] { background: #F3F4F6; color: #6B7280; }"));
    // Lets eventFilter() see key presses before the field handles them.
    edit->installEventFilter(this);
    // Which field sent the signal is decided when it arrives, not here: m_startField and
    // m_endField are assigned only after this function has returned. The connection comes after
    // the minimum is set, so setting up the field writes nothing to m_start or m_end.
    connect(edit, &QDateEdit::dateChanged, this, [this, edit](QDate date) {
        // While m_showingDates is set, changes to the fields are not written back to m_start and
        // m_end.
        if (m_showingDates)
            return;
        // The stored value is ISO text or empty: 5 April 2024 becomes "2024-04-05", and 1 January
        // 1900 becomes an empty string.
        const QString iso = date == kNoDate ? QString() : date.toString(Qt::ISODate);
        (edit == m_startField ? m_start : m_end) = iso;
    });
    return edit;
}

// Backspace or Delete over the whole text of an editable date field empties it.
bool ReportsDashboard::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QDateEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress && !edit->isReadOnly()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The text and its selection belong to the line edit inside the date field, so it has to
        // be looked up as a child.
        const auto* line = edit->findChild<QLineEdit*>();
        // The whole text must be selected. With all of "05/04/2024" selected the field is emptied;
        // with just the "05" selected the key goes on to normal editing.
        if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && line && line->selectedText() == line->text()) {
            // Moving to the minimum raises dateChanged, and the handler in dateField() then stores
            // the empty string.
            edit->setDate(edit->minimumDate());
            // The key is used up here; passed on, it would also edit the text that has just been
            // reset.
            return true;
        }
    }
    return WorkspaceView::eventFilter(watched, event);
}

QWidget* ReportsDashboard::buildFilters(QWidget* page)
{
    auto* card = new Card(page);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_customerChoice = new QComboBox(card);
    m_customerChoice->setObjectName(QStringLiteral("ledgerCustomer"));
    // Sized by the layout, not by the longest customer name.
    m_customerChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_customerChoice->setMinimumContentsLength(10);
    // QComboBox raises activated for the user's choices and not when code changes the index, so
    // selecting a customer from code does not call chooseCustomer. The period picker below relies
    // on the same.
    connect(m_customerChoice, &QComboBox::activated, this, &ReportsDashboard::chooseCustomer);
    // Holds the label and the picker as one widget, so both can be shown or hidden together.
    m_customerField = stackedField(fieldLabel(QStringLiteral("Ledger Account")), m_customerChoice, QString(), card);
    row->addWidget(m_customerField, 3);
    m_periodChoice = new QComboBox(card);
    m_periodChoice->setObjectName(QStringLiteral("reportPeriod"));
    // As wide as its longest choice ("Custom Date"), which is never clipped.
    m_periodChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry shows the label and carries the value as item data; the handler below passes that
    // value, not the label, to setPeriod.
    for (const reports::Period& p : reports::periods())
        m_periodChoice->addItem(p.label, p.value);
    connect(m_periodChoice, &QComboBox::activated, this, [this](int index) { setPeriod(m_periodChoice->itemData(index).toString()); });
    row->addWidget(stackedField(fieldLabel(QStringLiteral("Period")), m_periodChoice, QString(), card), 2);
    m_startField = dateField(card);
    m_startField->setObjectName(QStringLiteral("reportStart"));
    row->addWidget(stackedField(fieldLabel(QStringLiteral("Start Date")), m_startField, QString(), card), 2);
    m_endField = dateField(card);
    m_endField->setObjectName(QStringLiteral("reportEnd"));
    row->addWidget(stackedField(fieldLabel(QStringLiteral("End Date")), m_endField, QString(), card), 2);
    m_apply = new QPushButton(QStringLiteral("Apply"), card);
    m_apply->setProperty("variant", "primary");
    m_apply->setMinimumWidth(110);
    connect(m_apply, &QPushButton::clicked, this, &ReportsDashboard::apply);
    // Bottom alignment puts the button level with the inputs rather than with the labels above
    // them. Having no stretch, it stays out of the 3:2:2:2 split of the spare width.
    row->addWidget(m_apply, 0, Qt::AlignBottom);
    card->body()->addLayout(row);
    return card;
}

QWidget* ReportsDashboard::buildFinancial(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The position in this list is the card's identity: 0 Sales, 1 Expenses, 2 Net Amount, 3
    // Entries. Code that fills the cards by index must follow any change of order.
    m_financialCards = {new MetricCard(QStringLiteral("Sales"), {}, MetricCard::Tone::Green, body),
                        new MetricCard(QStringLiteral("Expenses"), {}, MetricCard::Tone::Amber, body),
                        new MetricCard(QStringLiteral("Net Amount"), {}, MetricCard::Tone::Blue, body),
                        new MetricCard(QStringLiteral("Entries"), {}, MetricCard::Tone::Neutral, body)};
    column->addLayout(cardRow(m_financialCards));
    m_dues = new DuesCards(body);
    connect(m_dues, &DuesCards::openRequested, this, [this] { Q_EMIT navigate(QStringLiteral("payments")); });
    column->addWidget(m_dues);
    auto* panels = new QHBoxLayout;
    panels->setSpacing(14);
    m_invoices = new ReportPanel(QStringLiteral("Sales"), QStringLiteral("Invoices in Range"), body);
    m_invoices->setColumns(reports::invoiceColumns(), false, QStringLiteral("Loading report..."), QStringLiteral("No invoices found."));
    m_expenses = new ReportPanel(QStringLiteral("Expenses"), QStringLiteral("Expenses in Range"), body);
    m_expenses->setColumns(reports::expenseColumns(), false, QStringLiteral("Loading report..."), QStringLiteral("No expenses found."));
    m_moreInvoices = new QPushButton(QStringLiteral("Show more invoices"), m_invoices);
    // Hidden explicitly, so that showing the panel does not bring the button up with it.
    m_moreInvoices->setVisible(false);
    connect(m_moreInvoices, &QPushButton::clicked, this, [this] { loadMoreInvoices(); });
    m_invoices->body()->addWidget(m_moreInvoices, 0, Qt::AlignHCenter);
    // Top alignment lets each panel keep its own height; otherwise the shorter one would be
    // stretched to match its neighbour.
    panels->addWidget(m_invoices, 1, Qt::AlignTop);
    panels->addWidget(m_expenses, 1, Qt::AlignTop);
    column->addLayout(panels);
    return body;
}

QWidget* ReportsDashboard::buildLedger(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Here too the order is the index: 0 Opening, 1 Debit, 2 Credit, 3 Closing.
    m_ledgerCards = {new MetricCard(QStringLiteral("Opening"), {}, MetricCard::Tone::Neutral, body),
                     new MetricCard(QStringLiteral("Debit"), {}, MetricCard::Tone::Amber, body),
                     new MetricCard(QStringLiteral("Credit"), {}, MetricCard::Tone::Green, body),
                     new MetricCard(QStringLiteral("Closing"), {}, MetricCard::Tone::Blue, body)};
    column->addLayout(cardRow(m_ledgerCards));
    m_ledgerPanel = new ReportPanel(QStringLiteral("Ledger Account"), QStringLiteral("Customer account"), body);
    m_ledgerPanel->setColumns(reports::ledgerColumns(), true, QStringLiteral("Loading ledger..."), QStringLiteral("No ledger entries found."));
    column->addWidget(m_ledgerPanel);
    return body;
}

} // namespace qv
