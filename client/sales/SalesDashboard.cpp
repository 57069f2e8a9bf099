/*
 * Builds and drives a register: a table of stored documents of one type with search, filter tabs,
 * sums, an editing drawer and a PDF preview. applyInputs picks the type and calls load, which
 * fetches the first page; fetchMore adds further pages when the table asks. Answers go into m_list
 * and the table together, and row actions look their bill up in m_list. A changed type, filter or
 * rested search leads back to load. m_emailing and m_sharing name the bill being worked on, and
 * refreshBusy carries them to table, menu and preview.
 */
#include "sales/SalesDashboard.h"

#include "billing/InvoiceEditor.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "payments/PaymentRules.h"
#include "rules/DocumentKinds.h"
#include "sales/RegisterDelegates.h"
#include "sales/RegisterOverlays.h"
#include "service/InvoiceRegisterApi.h"
#include "shell/WorkspaceShell.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

QString field(const QJsonObject& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

constexpr int kSearchQuietMs = 250;
// Rows per request. load and fetchMore must use the same size, because another size would shift
// the page boundaries and repeat or skip rows.
constexpr int kPageSize = 100;

} // namespace

// applyInputs comes last because it writes to the title, search field and table built before it.
// Its first call finds m_type empty, which counts as a switch, and so it sets up the columns and
// starts the first load.
SalesDashboard::SalesDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
    , m_context(context)
    , m_share(whatsapp::ShareEnvironment::system())
{
    // A replaceable function; it returns an empty string when the user cancels, and
    // downloadPreview stops on that.
    m_chooseSave = [](QWidget* p, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Download PDF"), proposed, QStringLiteral("PDF files (*.pdf)"));
    };
    frame()->setContent(buildPage());
    buildMenu();
    buildOverlays();
    qApp->installEventFilter(this);
    connect(this, &ScreenView::inputsChanged, this, &SalesDashboard::applyInputs);
    applyInputs();
}

// The filter leaves the application first, so events no longer pass through a dashboard that is
// being taken apart. A menu with this as parent goes with the other children; under another parent
// it would outlive the dashboard and is deleted here. m_menu is null if the menu is already gone.
SalesDashboard::~SalesDashboard()
{
    qApp->removeEventFilter(this);
    if (m_menu && m_menu->parent() != this)
        delete m_menu.data();
}

QWidget* SalesDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 20, 28, 20);
    column->setSpacing(14);
    column->addWidget(buildBanner(page));
    column->addWidget(buildHeader(page));
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("registerSearch"));
    m_search->setClearButtonEnabled(true);
    // The search goes out once typing has rested.
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kSearchQuietMs);
    connect(m_quiet, &QTimer::timeout, this, &SalesDashboard::load);
    // start() on a running timer begins the wait again, so letters typed at 0, 100 and 200 ms lead
    // to one search at 450 ms.
    connect(m_search, &QLineEdit::textChanged, m_quiet, qOverload<>(&QTimer::start));
    column->addWidget(m_search);
    // One line for the outcome of every action, its height kept while empty: a message that
    // comes or goes never moves the rows under the pointer.
    m_message = new MessageLine(page);
    m_message->setObjectName(QStringLiteral("registerMessage"));
    m_message->setTextFormat(Qt::PlainText);
    column->addWidget(m_message);
    column->addWidget(buildTableCard(page), 1);
    column->addWidget(buildFooter(page));
    return page;
}

QWidget* SalesDashboard::buildBanner(QWidget* page)
{
    auto* banner = new QFrame(page);
    m_banner = banner;
    banner->setObjectName(QStringLiteral("promoBanner"));
    // Selecting by object name keeps the border and background off the labels and buttons inside
    // the banner.
    banner->setStyleSheet(QStringLiteral("#promoBanner { background: #EEF2FF; border: 1px solid #C7D2FE; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(18, 12, 12, 12);
    row->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = roleLabel(QStringLiteral("Full Accounting, Handled by our CA Partners"), nullptr, banner);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; color: #312E81;"));
    auto* text = roleLabel(QStringLiteral("End-to-end GST, TDS filing and other compliance for your business, with transparent pricing"),
                       "muted", banner);
    text->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(text);
    row->addLayout(texts, 1);
    auto* join = new QPushButton(QStringLiteral("Join Waitlist"), banner);
    join->setProperty("variant", "secondary");
    row->addWidget(join, 0, Qt::AlignVCenter);
    auto* close = new QPushButton(QStringLiteral("x"), banner);
    close->setObjectName(QStringLiteral("drawerClose"));
    close->setAccessibleName(QStringLiteral("Close banner"));
    connect(close, &QPushButton::clicked, banner, &QWidget::hide);
    row->addWidget(close, 0, Qt::AlignTop);
    return banner;
}

QWidget* SalesDashboard::buildHeader(QWidget* page)
{
    auto* header = new QWidget(page);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    m_title = roleLabel(QString(), "heading", header);
    row->addWidget(m_title);
    auto* tabBar = new QFrame(header);
    tabBar->setProperty("role", "tabBar");
    auto* tabs = new QHBoxLayout(tabBar);
    tabs->setContentsMargins(4, 4, 4, 4);
    tabs->setSpacing(4);
    // Parallel to registers::kFilters: position i gives both the label and the filter its click
    // sets. showFigures relies on the same order, and on index 0 being the "All" tab, whose text
    // it rewrites with the count.
    const char* names[] = {"All", "Pending", "Paid", "Cancelled", "Drafts"};
    for (int i = 0; i < 5; ++i) {
        auto* tab = new QPushButton(QLatin1String(names[i]), tabBar);
        tab->setProperty("variant", "tab");
        const QString filter = QLatin1String(registers::kFilters[i]);
        connect(tab, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        tabs->addWidget(tab);
        m_tabs << tab;
    }
    row->addWidget(tabBar);
    row->addStretch(1);
    m_create = new QPushButton(header);
    m_create->setProperty("variant", "primary");
    connect(m_create, &QPushButton::clicked, this, &SalesDashboard::openCreate);
    row->addWidget(m_create);
    return header;
}

QWidget* SalesDashboard::buildTableCard(QWidget* page)
{
    auto* card = new Card(page);
    card->body()->setContentsMargins(0, 4, 0, 4);
    m_table = new RecordTable(card);
    m_table->setObjectName(QStringLiteral("registerTable"));
    m_table->setMinimumHeight(200);
    m_table->setRowHeights(RecordTable::RowHeights::Uniform);
    m_table->model()->setFetcher([this] { return canFetchMore(); }, [this] { fetchMore(); });
    card->body()->addWidget(m_table);
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        // Table positions are looked up in m_list, so both must hold the same rows in the same
        // order; load and fetchMore change them together. A position outside the list gives an
        // empty bill.
        const QString bill = shownBill(row);
        if (key == QLatin1String("view"))
            viewDocument(bill);
        else if (key == QLatin1String("email"))
            emailDocument(bill);
        else if (key == QLatin1String("more"))
            toggleMenu(bill);
    });
    // Scrolling moves the row the menu was opened for, so the menu closes.
    connect(m_table->view()->verticalScrollBar(), &QScrollBar::valueChanged, this, &SalesDashboard::closeMenu);
    return card;
}

QWidget* SalesDashboard::buildFooter(QWidget* page)
{
    auto* footer = new QWidget(page);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    auto* strip = new Card(footer);
    strip->setObjectName(QStringLiteral("summaryStrip"));
    auto* sums = new QHBoxLayout;
    sums->setSpacing(24);
    // Created empty: showFigures fills in the sums and the page text once an answer is there.
    m_total = roleLabel(QString(), nullptr, strip);
    m_paid = roleLabel(QString(), nullptr, strip);
    m_pending = roleLabel(QString(), nullptr, strip);
    m_total->setStyleSheet(QStringLiteral("font-weight: 700;"));
    m_paid->setStyleSheet(QStringLiteral("font-weight: 600; color: #0a7a48;"));
    m_pending->setStyleSheet(QStringLiteral("font-weight: 600; color: #7c5700;"));
    for (QLabel* l : {m_total, m_paid, m_pending})
        sums->addWidget(l);
    strip->body()->setContentsMargins(16, 10, 16, 10);
    strip->body()->addLayout(sums);
    row->addWidget(strip);
    row->addStretch(1);
    auto* previous = new QPushButton(QStringLiteral("←"), footer);
    previous->setAccessibleName(QStringLiteral("Previous page"));
    m_page = roleLabel(QString(), nullptr, footer);
    m_page->setObjectName(QStringLiteral("registerPage"));
    auto* next = new QPushButton(QStringLiteral("→"), footer);
    next->setAccessibleName(QStringLiteral("Next page"));
    row->addWidget(previous);
    row->addWidget(m_page);
    row->addWidget(next);
    return footer;
}

void SalesDashboard::setupColumns()
{
    // The model holds the stored records; each cell derives its text when painted.
    using registers::rowAge, registers::rowCustomer, registers::rowDate, registers::rowMode, registers::rowPhone, registers::rowTime;
    // Builds a column whose value function answers by role: main gives the display text, sub the
    // second line. Other roles, and the second line of a column without sub, get an invalid
    // QVariant.
    const auto column = [](const QString& title, int width, std::function<QString(const QJsonObject&)> main,
                           std::function<QString(const QJsonObject&)> sub = {}) {
        TableColumn c{title, QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, width};
        c.value = [main, sub](const QJsonObject& record, int role) -> QVariant {
            if (role == Qt::DisplayRole)
                return main(record);
            if (role == TwoLineDelegate::SubTextRole && sub)
                return sub(record);
            return {};
        };
        return c;
    };
    const auto amount = [](const QJsonObject& r) { return formatRupees(r.value(QLatin1String("total"))); };
    const auto number = [](const QJsonObject& r) { return field(r, "invoiceNumber"); };
    // The business is read from m_list when the cell is painted, not captured now: the columns are
    // set up before load hands m_list its rows and business name.
    const auto by = [this](const QJsonObject& r) {
        const QString adjustment = registers::rowAdjustment(r);
        return adjustment.isEmpty() ? QStringLiteral("by ") + m_list.business() : adjustment;
    };
    TableColumn numberColumn = column(m_texts.numberColumn, TableColumn::kFitContent, number, by);
    // The notes that adjust a bill are read whole; the issuing business may be cut.
    numberColumn.value = [value = numberColumn.value](const QJsonObject& record, int role) -> QVariant {
        if (role == TwoLineDelegate::FitSubTextRole)
            return !registers::rowAdjustment(record).isEmpty();
        return value(record, role);
    };
    // The order has to match the Amount to Actions indexes used below, which tie the delegates to
    // their columns. The last column has no value function, as its content comes from setActions.
    m_table->setColumns({column(QStringLiteral("Amount"), 108, amount, &payments::balanceLine),
                         column(QStringLiteral("Status"), 134, qOverload<const QJsonObject&>(&registers::rowStatus), &rowAge),
                         column(QStringLiteral("Mode"), 66, &rowMode), numberColumn, column(QStringLiteral("Customer"), 0, &rowCustomer, &rowPhone),
                         column(QStringLiteral("Date\nCreated time"), 158, &rowDate, &rowTime),
                         TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 214}});
    m_table->setColumnDelegate(Amount, new TwoLineDelegate(true));
    m_table->setColumnDelegate(Status, new StatusPillDelegate);
    m_table->setColumnDelegate(Mode, new TwoLineDelegate);
    m_table->setColumnDelegate(Number, new TwoLineDelegate(true));
    m_table->setColumnDelegate(Customer, new TwoLineDelegate);
    m_table->setColumnDelegate(Date, new TwoLineDelegate);
    ActionsDelegate* actions = m_table->setActions(
        Actions, {{QStringLiteral("view"), QStringLiteral("View"), {}, {}},
                  {QStringLiteral("email"), QStringLiteral("Email"), {}, QStringLiteral("Sending...")},
                  {QStringLiteral("more"), QStringLiteral("..."), {}, {}}});
    // The test for an idle m_emailing matters for a row without a number: "" would equal "" and
    // the row would look busy while nothing is being sent.
    actions->setBusyTest([this](const QJsonObject& row, const QString& key) {
        return key == QLatin1String("email") && !m_emailing.isEmpty() && field(row, "invoiceNumber") == m_emailing;
    });
}

void SalesDashboard::buildOverlays()
{
    m_drawer = new EditorDrawer(frame()->overlayHost());
    m_preview = new PreviewModal(frame()->overlayHost());
    // The preview's number is read at the click, so one connection serves whichever document is
    // open.
    connect(m_preview, &PreviewModal::emailRequested, this, [this] { emailDocument(m_preview->billNumber()); });
    connect(m_preview, &PreviewModal::shareRequested, this, [this] { shareDocument(m_preview->billNumber()); });
    connect(m_preview, &PreviewModal::downloadRequested, this, &SalesDashboard::downloadPreview);
    connect(m_preview, &PreviewModal::printRequested, this, [this] { printDocument(m_preview->billNumber()); });
}

// Runs at construction and on inputsChanged, possibly with nothing new, so it compares the type
// with m_type and the target with m_openedTarget and acts on a difference. An emptied target
// resets m_openedTarget, so the same number can be asked for again later.
void SalesDashboard::applyInputs()
{
    const QString type = documentType().isEmpty() ? QStringLiteral("invoice") : documentType();
    // Another screen asked for one document (the GST returns' checks): its editor opens. A note
    // register may be asked for an invoice instead ("Return / Credit note"): a new note adjusting it
    // opens, once the list (and so the number after the newest note) is known.
    const QString target = targetInvoiceNumber().trimmed();
    if (target.isEmpty())
        m_openedTarget.clear();
    const bool switching = type != m_type;
    if (!target.isEmpty() && target != m_openedTarget) {
        m_openedTarget = target;
        if (billing::documentKind(type).refersToOriginal) {
            // m_loading alone is not enough: on a switch, load() runs further down and has not set
            // it yet, while the list still belongs to the old type.
            if (m_loading || switching)
                m_pendingOriginal = target;
            else
                startNote(target);
        } else {
            // Queued to run after this method has returned: a switch closes the drawer and calls
            // load() below, and the editor is to be requested after both.
            QMetaObject::invokeMethod(this, [this, target] { editDocument(target); }, Qt::QueuedConnection);
        }
    }
    if (!switching)
        return;
    // A target still waiting from a note register would otherwise start a note once the new type's
    // list has loaded.
    if (!billing::documentKind(type).refersToOriginal)
        m_pendingOriginal.clear();
    const bool switched = !m_type.isEmpty();
    m_type = type;
    m_texts = registers::textsFor(type);
    m_title->setText(m_texts.title);
    m_create->setText(m_texts.createButton());
    m_search->setPlaceholderText(m_texts.searchPlaceholder());
    m_table->setEmptyText(m_texts.emptyText());
    setupColumns();
    if (switched) {
        m_drawer->requestClose();
        m_preview->requestClose();
        closeMenu();
    }
    // The filter starts over on a switch, while text in the search field stays and goes out with
    // the new type's first request.
    m_filter = QStringLiteral("all");
    load();
}

// Starts the list over from page 1 with the current type, filter and search text. Stopping m_quiet
// saves a second identical request when a typed search is still waiting. Resetting m_fetching and
// m_moreFailed lets paging begin again, also after a page that failed.
void SalesDashboard::load()
{
    clearTexts();
    closeMenu();
    m_quiet->stop();
    m_loading = true;
    m_fetching = false;
    m_moreFailed = false;
    m_table->setLoading(true, m_texts.loadingText());
    m_latest.run(
        this, invoices::listRegisterPage({m_type, 1, kPageSize, m_filter, m_search->text()}),
        [this](const QJsonObject& answer) {
            m_loading = false;
            const invoices::RegisterPage page = invoices::readRegisterPage(answer);
            m_list.setRows(page.rows, business());
            // With 250 matches this answer brings 100 rows; pages 2 and 3 bring the list to 200
            // and 250, where canFetchMore turns false.
            m_nextPage = 2;
            m_table->setLoading(false);
            m_table->setRecords(m_list.records());
            showPage(page);
            // Comes after showPage, which stores the m_newest that a new note's number follows.
            // exchange empties the member before startNote runs, so a later load does not start
            // the same note again.
            if (!m_pendingOriginal.isEmpty())
                startNote(std::exchange(m_pendingOriginal, QString()));
        },
        [this](const ApiError& error) {
            m_loading = false;
            // List, table and figures are emptied together, so no rows or sums of an earlier
            // request stand under the error.
            m_list.setRows({}, business());
            m_table->setRecords({});
            showPage({});
            m_table->setLoadFailed();
            setErrorText(error.message());
        });
}

// False while a request is out, after a failed page until the next load(), and once the rows held
// reach m_matching. Without m_moreFailed, a table that asks again would repeat the failing
// request.
bool SalesDashboard::canFetchMore() const { return !m_loading && !m_fetching && !m_moreFailed && m_list.size() < m_matching; }

void SalesDashboard::fetchMore()
{
    if (!canFetchMore())
        return;
    m_fetching = true;
    m_latest.run(
        this, invoices::listRegisterPage({m_type, m_nextPage, kPageSize, m_filter, m_search->text()}),
        [this](const QJsonObject& answer) {
            m_fetching = false;
            const invoices::RegisterPage page = invoices::readRegisterPage(answer);
            ++m_nextPage;
            m_table->appendRecords(m_list.appendRows(page.rows));
            // The figures came with the first page; past the end (documents deleted meanwhile)
            // there is nothing more to ask for.
            m_matching = page.rows.isEmpty() ? m_list.size() : page.paging.total;
        },
        [this](const ApiError& error) {
            m_fetching = false;
            m_moreFailed = true;
            setErrorText(QStringLiteral("Could not load more %1: %2").arg(m_texts.plural, error.message()));
        });
}

void SalesDashboard::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    load();
}

// Called by load and not by fetchMore, so sums, counts and newest number date from the first page.
// The empty page passed after a failed load replaces them too.
void SalesDashboard::showPage(const invoices::RegisterPage& page)
{
    m_counts = page.counts;
    m_sums = page.sums;
    m_matching = page.paging.total;
    m_newest = page.newestNumber;
    showFigures();
}

void SalesDashboard::showFigures()
{
    // The highlighted tab follows the answer: setFilter changes m_filter at the click, but the
    // style changes here once the load has ended.
    for (int i = 0; i < m_tabs.size(); ++i)
        setStyleProperty(m_tabs[i], "active", m_filter == QLatin1String(registers::kFilters[i]));
    m_tabs[0]->setText(QStringLiteral("All %1").arg(m_counts.value(QStringLiteral("all"))));
    m_total->setText(QStringLiteral("Total ") + formatRupees(m_sums.total));
    m_paid->setText(QStringLiteral("Paid ") + formatRupees(m_sums.amountPaid));
    m_pending->setText(QStringLiteral("Pending ") + formatRupees(m_sums.balanceDue));
    m_page->setText(registers::pageText(m_counts.value(m_filter)));
}

QString SalesDashboard::newestNumber() const { return m_newest; }

QString SalesDashboard::shownBill(int shownRow) const { return shownRow >= 0 && shownRow < m_list.size() ? m_list.at(shownRow).invoiceNumber : QString(); }

QString SalesDashboard::errorText() const { return m_message->errorText(); }
QString SalesDashboard::successText() const { return m_message->successText(); }

// An empty text takes away an error but leaves a success message standing.
void SalesDashboard::setErrorText(const QString& text)
{
    if (!text.isEmpty())
        m_message->showError(text);
    else if (m_message->kind() == MessageLine::Kind::Error)
        m_message->clear();
}

// An error already shown stays: the error text comes first.
void SalesDashboard::setSuccessText(const QString& text)
{
    if (m_message->kind() == MessageLine::Kind::Error)
        return;
    if (text.isEmpty())
        m_message->clear();
    else
        m_message->showSuccess(text);
}

void SalesDashboard::clearTexts() { m_message->clear(); }

// Has to follow a change of m_emailing or m_sharing, since table, menu and preview do not watch
// them. The test for an empty number covers a released preview: its "" would equal an idle
// marker's "" and the buttons would read "Sending..." and "Opening...".
void SalesDashboard::refreshBusy()
{
    m_table->refresh();
    updateMenuEntries();
    const QString shown = m_preview->billNumber();
    m_preview->setEmailing(!shown.isEmpty() && m_emailing == shown);
    m_preview->setSharing(!shown.isEmpty() && m_sharing == shown);
}

} // namespace qv
