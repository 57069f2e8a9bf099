/*
 * Builds the expenses screen: header, three figure cards, search, table and footer, plus a side
 * drawer holding the entry form. Loads go through the fetch call given to ListScreen; showRows
 * puts the records in the table and showCounts refreshes the figures from the same answer. Adding
 * and editing share one form and drawer, and the inherited editing id decides whether save creates
 * or updates. That id must therefore be set before the drawer opens, and it is cleared when the
 * drawer closes.
 */
#include "expenses/ExpensesDashboard.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/Pager.h"
#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/SideDrawer.h"
#include "common/Styled.h"
#include "expenses/ExpenseForm.h"
#include "expenses/ExpenseText.h"
#include "format/Format.h"
#include "service/ApiError.h"
#include "service/ExpensesApi.h"
#include "shell/WorkspaceShell.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

using expenses::Expense;

// The widgets come first: showCounts writes to the tab, cards and footer made by buildPage, and
// the load hooks write to the table, so load() is left to the end.
ExpensesDashboard::ExpensesDashboard(const ViewContext& context, QWidget* parent)
    : ListScreen(context, [](const PagedRecords::Query& q) { return expenses::listExpenses(q.page, q.pageSize, q.search); },
                 PagedRecords::pagedAnswer(QStringLiteral("expenses")), kPageSize, parent)
{
    frame()->setContent(buildPage());
    buildDrawer();
    showCounts();
    load();
}

QList<Expense> ExpensesDashboard::rows() const { return api::readRecords<Expense>(records()->records()); }

// Read from the answer itself, not summed from the rows, because the rows are just one page of the
// matching entries.
double ExpensesDashboard::totalAmount() const { return expenses::readPage(records()->lastAnswer()).totalAmount; }

QWidget* ExpensesDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 12);
    column->addWidget(buildHeader(page));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    m_totalCard = new MetricCard(QStringLiteral("Total"), {}, MetricCard::Tone::Blue, page);
    m_todayCard = new MetricCard(QStringLiteral("Today"), {}, MetricCard::Tone::Amber, page);
    m_entriesCard = new MetricCard(QStringLiteral("Entries"), {}, MetricCard::Tone::Green, page);
    for (MetricCard* card : {m_totalCard, m_todayCard, m_entriesCard})
        cards->addWidget(card, 1);
    column->addLayout(cards);
    QLineEdit* search = makeSearch(page, QStringLiteral("expenseSearch"));
    search->setPlaceholderText(QStringLiteral("Search category, vendor, payment mode, reference..."));
    column->addWidget(search);
    // The list's messages, above the rows; the line keeps its height so that nothing moves.
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("expenseError"));
    column->addWidget(m_error);
    column->addWidget(buildTable(page), 1);
    column->addWidget(makeFooter(page, &m_footer, false));
    return page;
}

QWidget* ExpensesDashboard::buildHeader(QWidget* page)
{
    auto* header = new QWidget(page);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(roleLabel(QStringLiteral("Daily Expenses"), "heading", header));
    QHBoxLayout* tabs = tabBarRow(header);
    QWidget* tabBar = tabs->parentWidget();
    // Made without text, which showCounts supplies with the count. It has no click handler and
    // takes no focus, being the only tab.
    m_tab = tabButton(QString(), tabBar);
    m_tab->setProperty("active", true);
    m_tab->setFocusPolicy(Qt::NoFocus);
    tabs->addWidget(m_tab);
    titles->addWidget(tabBar, 0, Qt::AlignLeft);
    h->addLayout(titles, 1);
    m_add = new QPushButton(QStringLiteral("+ Add Expense"), header);
    m_add->setProperty("variant", "primary");
    connect(m_add, &QPushButton::clicked, this, &ExpensesDashboard::openNew);
    h->addWidget(m_add, 0, Qt::AlignTop);
    return header;
}

QWidget* ExpensesDashboard::buildTable(QWidget* page)
{
    auto* card = new Card(page);
    card->body()->setContentsMargins(0, 4, 0, 0);
    card->body()->setSpacing(0);
    RecordTable* list = makeTable(card);
    // Wraps a cell function as a column's value callback. The function pointer is captured by
    // value because the callbacks outlive this method; roles other than display get an empty
    // QVariant.
    const auto html = [](QString (*cell)(const Expense&)) {
        return [cell](const QJsonObject& e, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(Expense::fromJson(e))) : QVariant(); };
    };
    // The order must match the Column enum, whose values choose the delegates below and the place
    // of the actions. The last column has no field and no callback, as the row actions fill it.
    list->setColumns({
        TableColumn{QStringLiteral("Date"), QStringLiteral("expenseDate"), html(&expenses::dateCell), Qt::AlignLeft | Qt::AlignVCenter, 150},
        TableColumn{QStringLiteral("Category"), QStringLiteral("category"), html(&expenses::categoryCell)},
        TableColumn{QStringLiteral("Vendor / Payee"), QStringLiteral("vendorName"), html(&expenses::vendorCell)},
        TableColumn{QStringLiteral("Mode"), QStringLiteral("paymentMode"),
                    [](const QJsonObject& e, int role) -> QVariant {
                        return role == Qt::DisplayRole ? QVariant(expenses::modeLabel(Expense::fromJson(e).paymentMode)) : QVariant();
                    },
                    Qt::AlignLeft | Qt::AlignVCenter, 150},
        TableColumn{QStringLiteral("Amount"), QStringLiteral("amount"), html(&expenses::amountCell), Qt::AlignLeft | Qt::AlignVCenter, 160},
        TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 180},
    });
    // These four cells are HTML from twoLines and need a delegate that renders it; the mode is
    // plain text and gets a pill instead.
    for (int column : {DateColumn, CategoryColumn, VendorColumn, AmountColumn})
        list->setColumnDelegate(column, new RichTextDelegate(list->view()));
    list->setColumnDelegate(ModeColumn, new PillDelegate([](const QJsonObject&) { return int(Pill::Tone::Info); }, list->view()));
    ActionsDelegate* actions = list->setActions(ActionsColumn, {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), {}, {}},
                                                                RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"),
                                                                          QStringLiteral("Deleting...")}});
    // Marks Delete alone as busy, and just on the row whose entry is being deleted. Comparing ids
    // rather than row numbers keeps the mark on the entry if the rows move.
    actions->setBusyTest([this](const QJsonObject& e, const QString& key) {
        return key == QLatin1String("delete") && deletingId() && *deletingId() == Expense::fromJson(e).id;
    });
    list->setEmptyText(QStringLiteral("No daily expenses recorded yet."));
    list->setHeightFitsRows(true);
    card->body()->addWidget(list, 1);
    return card;
}

void ExpensesDashboard::runAction(const QString& key, int row)
{
    if (key == QLatin1String("edit"))
        openEdit(row);
    else if (key == QLatin1String("delete"))
        askDelete(row);
}

void ExpensesDashboard::buildDrawer()
{
    m_drawer = new SideDrawer(frame()->overlayHost(), 880);
    m_form = new ExpenseForm;
    m_drawer->bodyLayout()->addWidget(m_form);
    m_drawer->bodyLayout()->addStretch(1);
    m_drawer->form()->watch(m_form);
    connect(m_drawer, &SideDrawer::saveRequested, this, &ExpensesDashboard::save);
    // Once the drawer reports that it closed, the editing id is dropped, so a later save does not
    // update the entry edited before.
    connect(m_drawer, &SideDrawer::closed, this, [this] { setEditing(std::nullopt); });
}

void ExpensesDashboard::loadStarting() { table()->setLoading(true, QStringLiteral("Loading expenses...")); }

// The loading state ends first, then the records go in, and a failure is marked last. The figures
// follow once the records are settled.
void ExpensesDashboard::showRows()
{
    table()->setLoading(false);
    table()->setRecords(records()->records());
    if (records()->hasFailed())
        table()->setLoadFailed();
    showCounts();
}

void ExpensesDashboard::showCounts()
{
    ListScreen::showCounts();
    // After a failed load the figures are unknown, not zero.
    const bool failed = records()->hasFailed();
    const QString count = records()->countText();
    m_tab->setText(QStringLiteral("Entries ") + count);
    // Total is the sum reported in the answer, while Today adds up just the loaded page: with 100
    // and 50 dated today on this page it shows 150, whatever the other pages hold.
    m_totalCard->setValue(failed ? count : formatRupees(totalAmount()));
    m_todayCard->setValue(failed ? count : formatRupees(expenses::todayAmount(rows(), todayIso())));
    m_entriesCard->setValue(count);
    m_footer->setText(QStringLiteral("Expenses ") + count);
}

void ExpensesDashboard::openNew()
{
    // Clearing the id makes save() create an entry. The form is reset before the drawer opens, so
    // values of an earlier entry do not show.
    setEditing(std::nullopt);
    m_form->reset(todayIso());
    m_drawer->setTitle(QStringLiteral("Daily Expense Entry"));
    m_drawer->setSaveText(QStringLiteral("Save Expense"));
    m_drawer->open();
    m_form->dateField()->setFocus();
}

void ExpensesDashboard::openEdit(int row)
{
    // A public slot can be called with a row outside the loaded page; such a call is ignored. With
    // 3 records, rows 0 to 2 pass.
    if (row < 0 || row >= records()->records().size())
        return;
    const Expense expense = Expense::fromJson(recordAt(row));
    // The id and the form contents must change together, because save() sends the form's body to
    // the id set here.
    setEditing(expense.id);
    m_form->fill(expense);
    m_drawer->setTitle(QStringLiteral("Edit Daily Expense"));
    m_drawer->setSaveText(QStringLiteral("Save Changes"));
    m_drawer->open();
    m_form->dateField()->setFocus();
}

void ExpensesDashboard::save()
{
    // A second call during a running request would send the entry twice.
    if (m_drawer->isSaving())
        return;
    setErrorText(QString());
    const QJsonObject body = m_form->body();
    // A refusal leaves the drawer open with everything typed; the message shows beside its buttons.
    saveFrom(m_drawer, editingId() ? expenses::updateExpense(*editingId(), body) : expenses::createExpense(body));
}

// The drawer needs the flag as well, because save() asks the drawer whether a request is running.
void ExpensesDashboard::setSaving(bool saving)
{
    ListScreen::setSaving(saving);
    m_drawer->setSaving(saving);
}

void ExpensesDashboard::askDelete(int row)
{
    if (row < 0 || row >= records()->records().size())
        return;
    // The entry is parsed just for the wording of the question; the delete call is handed over as
    // a function and not made here.
    deleteAfterQuestion(row, expenses::deleteQuestion(Expense::fromJson(recordAt(row))), {&expenses::deleteExpense});
}

QString ExpensesDashboard::errorText() const { return m_error->errorText(); }

void ExpensesDashboard::setErrorText(const QString& text)
{
    if (text.isEmpty())
        m_error->clear();
    else
        m_error->showError(text);
}

} // namespace qv
