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

namespace {

qint64 idOf(const QJsonObject& expense) { return expense.value(QLatin1String("id")).toInteger(); }

} // namespace

ExpensesDashboard::ExpensesDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    buildDrawer();
    showCounts();
    load();
}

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
    column->addWidget(buildTools(page));
    // The list's messages, above the rows; the line keeps its height so that nothing moves.
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("expenseError"));
    column->addWidget(m_error);
    column->addWidget(buildTable(page), 1);
    column->addWidget(buildFooter(page));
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

QWidget* ExpensesDashboard::buildTools(QWidget* page)
{
    auto* tools = new QWidget(page);
    auto* h = new QHBoxLayout(tools);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    m_search = new QLineEdit(tools);
    m_search->setObjectName(QStringLiteral("expenseSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search category, vendor, payment mode, reference..."));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        m_page = 1;
        load();
    });
    h->addWidget(m_search, 1);
    return tools;
}

QWidget* ExpensesDashboard::buildTable(QWidget* page)
{
    auto* card = new Card(page);
    card->body()->setContentsMargins(0, 4, 0, 0);
    card->body()->setSpacing(0);
    m_table = new RecordTable(card);
    const auto html = [](QString (*cell)(const QJsonObject&)) {
        return [cell](const QJsonObject& e, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(e)) : QVariant(); };
    };
    m_table->setColumns({
        TableColumn{QStringLiteral("Date"), QStringLiteral("expenseDate"), html(&expenses::dateCell), Qt::AlignLeft | Qt::AlignVCenter, 150},
        TableColumn{QStringLiteral("Category"), QStringLiteral("category"), html(&expenses::categoryCell)},
        TableColumn{QStringLiteral("Vendor / Payee"), QStringLiteral("vendorName"), html(&expenses::vendorCell)},
        TableColumn{QStringLiteral("Mode"), QStringLiteral("paymentMode"),
                    [](const QJsonObject& e, int role) -> QVariant {
                        return role == Qt::DisplayRole ? QVariant(expenses::modeLabel(e.value(QLatin1String("paymentMode")).toString())) : QVariant();
                    },
                    Qt::AlignLeft | Qt::AlignVCenter, 150},
        TableColumn{QStringLiteral("Amount"), QStringLiteral("amount"), html(&expenses::amountCell), Qt::AlignLeft | Qt::AlignVCenter, 160},
        TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 180},
    });
    for (int column : {DateColumn, CategoryColumn, VendorColumn, AmountColumn})
        m_table->setColumnDelegate(column, new RichTextDelegate(m_table->view()));
    m_table->setColumnDelegate(ModeColumn, new PillDelegate([](const QJsonObject&) { return int(Pill::Tone::Info); }, m_table->view()));
    ActionsDelegate* actions = m_table->setActions(ActionsColumn, {RowAction{QStringLiteral("edit"), QStringLiteral("Edit"), {}, {}},
                                                                   RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"),
                                                                             QStringLiteral("Deleting...")}});
    actions->setBusyTest([this](const QJsonObject& e, const QString& key) {
        return key == QLatin1String("delete") && m_deleting && *m_deleting == idOf(e);
    });
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        if (key == QLatin1String("edit"))
            openEdit(row);
        else if (key == QLatin1String("delete"))
            askDelete(row);
    });
    connect(m_table, &RecordTable::rowActivated, this, &ExpensesDashboard::openEdit);
    m_table->setEmptyText(QStringLiteral("No daily expenses recorded yet."));
    m_table->setHeightFitsRows(true);
    card->body()->addWidget(m_table, 1);
    return card;
}

QWidget* ExpensesDashboard::buildFooter(QWidget* page)
{
    auto* footer = new QWidget(page);
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 0, 0, 0);
    m_footer = roleLabel(QString(), nullptr, footer);
    m_footer->setStyleSheet(QStringLiteral("font-weight: 600;"));
    h->addWidget(m_footer);
    h->addStretch(1);
    m_pager = new Pager(footer);
    connect(m_pager, &Pager::previousRequested, this, [this] { goToPage(m_page - 1); });
    connect(m_pager, &Pager::nextRequested, this, [this] { goToPage(m_page + 1); });
    h->addWidget(m_pager);
    return footer;
}

void ExpensesDashboard::buildDrawer()
{
    m_drawer = new SideDrawer(frame()->overlayHost(), 880);
    m_form = new ExpenseForm;
    m_drawer->bodyLayout()->addWidget(m_form);
    m_drawer->bodyLayout()->addStretch(1);
    m_drawer->form()->watch(m_form);
    connect(m_drawer, &SideDrawer::saveRequested, this, &ExpensesDashboard::save);
    connect(m_drawer, &SideDrawer::closed, this, [this] { m_editing.reset(); });
}

void ExpensesDashboard::load()
{
    setErrorText(QString());
    m_loading = true;
    m_table->setLoading(true, QStringLiteral("Loading expenses..."));
    m_latest.run(
        this, expenses::listExpenses(m_page, kPageSize, m_searchText.trimmed()),
        [this](const QJsonObject& answer) {
            const QJsonObject paging = answer.value(QLatin1String("pagination")).toObject();
            m_rows = answer.value(QLatin1String("expenses")).toArray();
            m_total = paging.value(QLatin1String("total")).toInt();
            m_totalPages = std::max(1, paging.value(QLatin1String("totalPages")).toInt());
            m_totalAmount = qv::toNumber(answer.value(QLatin1String("summary")).toObject().value(QLatin1String("totalAmount")));
            m_loading = false;
            m_loadFailed = false;
            m_table->setLoading(false);
            m_table->setRecords(m_rows);
            showCounts();
        },
        [this](const ApiError& error) {
            m_rows = {};
            m_total = 0;
            m_totalPages = 1;
            m_totalAmount = 0;
            m_loading = false;
            m_loadFailed = true;
            m_table->setRecords(m_rows);
            m_table->setLoadFailed();
            showCounts();
            setErrorText(error.message());
        });
}

void ExpensesDashboard::showCounts()
{
    // After a failed load the figures are unknown, not zero.
    const QString count = m_loadFailed ? QStringLiteral("–") : QString::number(m_total);
    m_tab->setText(QStringLiteral("Entries ") + count);
    m_totalCard->setValue(m_loadFailed ? count : formatRupees(m_totalAmount));
    m_todayCard->setValue(m_loadFailed ? count : formatRupees(expenses::todayAmount(m_rows, todayIso())));
    m_entriesCard->setValue(count);
    m_footer->setText(QStringLiteral("Expenses ") + count);
    m_pager->setPage(m_page, m_totalPages);
}

void ExpensesDashboard::goToPage(int page)
{
    const int target = std::clamp(page, 1, std::max(1, m_totalPages));
    if (target == m_page)
        return;
    m_page = target;
    showCounts();
    load();
}

void ExpensesDashboard::openNew()
{
    m_editing.reset();
    m_form->reset(todayIso());
    m_drawer->setTitle(QStringLiteral("Daily Expense Entry"));
    m_drawer->setSaveText(QStringLiteral("Save Expense"));
    m_drawer->open();
    m_form->dateField()->setFocus();
}

void ExpensesDashboard::openEdit(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QJsonObject expense = m_rows.at(row).toObject();
    m_editing = idOf(expense);
    m_form->fill(expense);
    m_drawer->setTitle(QStringLiteral("Edit Daily Expense"));
    m_drawer->setSaveText(QStringLiteral("Save Changes"));
    m_drawer->open();
    m_form->dateField()->setFocus();
}

void ExpensesDashboard::save()
{
    if (m_drawer->isSaving())
        return;
    setErrorText(QString());
    m_drawer->setSaving(true);
    const QJsonObject body = m_form->body();
    const bool editing = m_editing.has_value();
    QFuture<QJsonObject> request = editing ? expenses::updateExpense(*m_editing, body) : expenses::createExpense(body);
    request
        .then(this,
              [this, editing](const QJsonObject&) {
                  m_drawer->setSaving(false);
                  if (!editing)
                      m_page = 1;
                  m_editing.reset();
                  m_drawer->requestClose();
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            // The drawer stays open with everything typed; the message shows beside its buttons.
            m_drawer->setSaving(false);
            m_drawer->showError(error.message());
        });
}

void ExpensesDashboard::askDelete(int row)
{
    if (row < 0 || row >= m_rows.size() || m_deleting)
        return;
    const QJsonObject expense = m_rows.at(row).toObject();
    confirmAction(this, expenses::deleteQuestion(expense), [this, expense] { remove(expense); });
}

void ExpensesDashboard::remove(const QJsonObject& expense)
{
    m_deleting = idOf(expense);
    setErrorText(QString());
    m_table->refresh();
    expenses::deleteExpense(*m_deleting)
        .then(this,
              [this](const QJsonObject&) {
                  m_deleting.reset();
                  if (m_rows.size() == 1 && m_page > 1)
                      goToPage(m_page - 1);
                  else
                      load();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_deleting.reset();
            m_table->refresh();
            setErrorText(error.message());
        });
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
