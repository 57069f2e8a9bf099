/*
 * Builds the payments page and keeps its register, total cards and party views in step with the
 * service. A change of search text, direction or page is stored in a member first, then load()
 * asks for that page and stores the answer, and showCounts() repaints tabs, cards, footer and
 * pager from the members. Saving or deleting a payment goes through refreshAll(), since it also
 * changes what the parties owe. The receivables and payables views load themselves when opened and
 * share one payment drawer and one reminder helper.
 */
#include "payments/PaymentsDashboard.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "payments/DuesCards.h"
#include "payments/PartyDues.h"
#include "payments/PaymentDrawer.h"
#include "payments/PaymentRules.h"
#include "payments/ReceivablesView.h"
#include "service/ApiError.h"
#include "service/PaymentsApi.h"
#include "shell/WorkspaceShell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

qint64 idOf(const QJsonObject& p) { return p.value(QLatin1String("id")).toInteger(); }

// Both parts are escaped because they come from records and end up in rich text, where a name such
// as "A <b> Co" would otherwise be read as markup. The smaller grey second line appears only when
// there is something to put in it.
QString html(const QString& main, const QString& sub = QString())
{
    QString out = main.toHtmlEscaped();
    if (!sub.isEmpty())
        out += QStringLiteral("<br><span style=\"color:#64748b;\">%1</span>").arg(sub.toHtmlEscaped());
    return out;
}

// Makes a column whose shown text and sort value differ: the cell is HTML, while sorting needs the
// plain value behind it.
TableColumn richColumn(const QString& title, std::function<QString(const QJsonObject&)> cell, std::function<QVariant(const QJsonObject&)> sortBy, int width = 0)
{
    TableColumn c{title, QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, width};
    // The two functions are captured by copy because the column outlives this call. Roles other
    // than display and raw value get an empty QVariant.
    c.value = [cell, sortBy](const QJsonObject& p, int role) -> QVariant {
        if (role == Qt::DisplayRole)
            return cell(p);
        if (role == RecordTableModel::RawValueRole)
            return sortBy(p);
        return {};
    };
    return c;
}

} // namespace

// The page comes first, because the connections below use m_receivables, m_payables and m_dues,
// which buildPage() creates. The drawer can follow later, since the header buttons read m_drawer
// when clicked and not when they are connected.
PaymentsDashboard::PaymentsDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    m_drawer = new PaymentDrawer(frame()->overlayHost(), this);
    connect(m_drawer, &PaymentDrawer::saved, this, [this] {
        // The register lists the newest first, so page 1 is where a payment just saved is most
        // likely to show.
        m_page = 1;
        refreshAll();
    });
    m_partyDues = new PartyDues(frame()->overlayHost(), context.auth, this);
    connect(m_partyDues, &PartyDues::finished, this, [this](const QString& message, bool failed) { m_receivables->showMessage(message, failed); });
    // Both views feed the same drawer and reminder helper, so these connections must come after
    // both have been created.
    for (ReceivablesView* v : {m_receivables, m_payables}) {
        connect(v, &ReceivablesView::paymentRequested, m_drawer, &PaymentDrawer::openForParty);
        connect(v, &ReceivablesView::remindRequested, m_partyDues, &PartyDues::remind);
    }
    connect(m_dues, &DuesCards::openRequested, this, [this] { setView(m_dues->collectCard()->underMouse() ? View::Receivables : View::Payables); });
    // Marks the active tabs and sets the pager at once, without waiting for the first answer.
    showCounts();
    load();
    m_dues->load();
}

QWidget* PaymentsDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 14);
    column->addWidget(buildHeader(page));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    m_receivedCard = new MetricCard(QStringLiteral("Received"), {}, MetricCard::Tone::Blue, page);
    m_paidCard = new MetricCard(QStringLiteral("Paid out"), {}, MetricCard::Tone::Amber, page);
    m_dues = new DuesCards(page);
    cards->addWidget(m_receivedCard, 1);
    cards->addWidget(m_paidCard, 1);
    cards->addWidget(m_dues, 2);
    column->addLayout(cards);
    m_stack = new QStackedWidget(page);
    // The stack's order must follow the View enum (payments, receivables, payables), because
    // setView() uses the enum value as the index.
    m_stack->addWidget(buildPayments(m_stack));
    m_receivables = new ReceivablesView(QStringLiteral("in"), m_stack);
    m_payables = new ReceivablesView(QStringLiteral("out"), m_stack);
    m_stack->addWidget(m_receivables);
    m_stack->addWidget(m_payables);
    column->addWidget(m_stack, 1);
    return page;
}

QWidget* PaymentsDashboard::buildHeader(QWidget* page)
{
    auto* header = new QWidget(page);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    h->addWidget(roleLabel(QStringLiteral("Payments"), "heading", header));
    QHBoxLayout* tabs = tabBarRow(header);
    // The tabs stand in View order too: showCounts() marks tab i active when i equals the view's
    // number.
    const QList<std::pair<QString, View>> views{{QStringLiteral("Payments"), View::Payments},
                                                 {QStringLiteral("Receivables"), View::Receivables},
                                                 {QStringLiteral("Payables"), View::Payables}};
    for (const auto& [label, view] : views) {
        QPushButton* tab = tabButton(label, tabs->parentWidget());
        // The view is copied into the slot, which runs long after the loop variable is gone.
        connect(tab, &QPushButton::clicked, this, [this, v = view] { setView(v); });
        tabs->addWidget(tab);
        m_viewTabs << tab;
    }
    h->addWidget(tabs->parentWidget());
    h->addStretch(1);
    m_make = new QPushButton(QStringLiteral("+ Make Payment"), header);
    m_make->setProperty("variant", "secondary");
    connect(m_make, &QPushButton::clicked, this, [this] { m_drawer->openNew(QStringLiteral("out")); });
    m_receive = new QPushButton(QStringLiteral("+ Receive Payment"), header);
    m_receive->setProperty("variant", "primary");
    connect(m_receive, &QPushButton::clicked, this, [this] { m_drawer->openNew(QStringLiteral("in")); });
    h->addWidget(m_make);
    h->addWidget(m_receive);
    return header;
}

QWidget* PaymentsDashboard::buildPayments(QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(10);
    QHBoxLayout* tabs = tabBarRow(body);
    // An empty direction means no filter. The order here is repeated in showCounts(), which finds
    // the active tab by position, so a tab added or moved here must be changed there as well.
    const QList<std::pair<QString, QString>> directions{{QStringLiteral("All"), QString()},
                                                         {QStringLiteral("Received"), QStringLiteral("in")},
                                                         {QStringLiteral("Paid"), QStringLiteral("out")}};
    for (const auto& [label, direction] : directions) {
        QPushButton* tab = tabButton(label, tabs->parentWidget());
        connect(tab, &QPushButton::clicked, this, [this, d = direction] { setDirection(d); });
        tabs->addWidget(tab);
        m_directionTabs << tab;
    }
    tools->addWidget(tabs->parentWidget());
    m_search = new QLineEdit(body);
    m_search->setObjectName(QStringLiteral("paymentSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search party, bill number, reference, mode..."));
    m_search->setClearButtonEnabled(true);
    // Each change of the text asks the service again, from page 1: page 5 of the full list may not
    // exist among the few matches.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        m_page = 1;
        load();
    });
    tools->addWidget(m_search, 1);
    column->addLayout(tools);
    m_error = new MessageLine(body);
    m_error->setObjectName(QStringLiteral("paymentError"));
    column->addWidget(m_error);

    auto* card = new Card(body);
    card->body()->setContentsMargins(0, 4, 0, 4);
    m_table = new RecordTable(card);
    m_table->setObjectName(QStringLiteral("paymentsTable"));
    setupColumns();
    m_table->setEmptyText(QStringLiteral("No payments recorded yet. Use \"+ Receive Payment\" when a customer pays."));
    m_table->setHeightFitsRows(true);
    card->body()->addWidget(m_table);
    column->addWidget(card);

    auto* footer = new QHBoxLayout;
    m_footer = roleLabel(QString(), nullptr, body);
    m_footer->setStyleSheet(QStringLiteral("font-weight: 600;"));
    footer->addWidget(m_footer);
    footer->addStretch(1);
    m_pager = new Pager(body);
    // The pager only asks for a step; goToPage() keeps the result within the pages there are.
    connect(m_pager, &Pager::previousRequested, this, [this] { goToPage(m_page - 1); });
    connect(m_pager, &Pager::nextRequested, this, [this] { goToPage(m_page + 1); });
    footer->addWidget(m_pager);
    column->addLayout(footer);
    column->addStretch(1);
    return body;
}

// Columns are given in the order of the Column enum, which the delegates and actions below use as
// column numbers. The helper lambdas are captured by copy, as the cells are drawn after this
// method has returned.
void PaymentsDashboard::setupColumns()
{
    const auto text = [](const QJsonObject& p, const char* key) { return p.value(QLatin1String(key)).toString(); };
    const auto date = [text](const QJsonObject& p) {
        const QDate d = QDate::fromString(text(p, "date"), Qt::ISODate);
        // Day and month go without leading zeros: 2024-04-05 shows as 5/4/2024. A date that does
        // not parse is shown as it came.
        return d.isValid() ? QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()) : text(p, "date");
    };
    // The date column sorts by the ISO date followed by the id padded to 12 digits, so payments of
    // one day keep the order of their ids. Without the padding id 10 would sort before id 9, since
    // texts are compared character by character.
    m_table->setColumns({
        richColumn(QStringLiteral("Date"), [date](const QJsonObject& p) { return html(date(p)); },
                   [text](const QJsonObject& p) { return text(p, "date") + QString::number(idOf(p)).rightJustified(12, QLatin1Char('0')); }, 110),
        richColumn(QStringLiteral("Party"),
                   [text](const QJsonObject& p) {
                       const QString name = text(p, "partyName").isEmpty() ? QStringLiteral("No party") : text(p, "partyName");
                       // The name is escaped here by hand; the direction label is one of two fixed
                       // words and needs no escaping.
                       return QStringLiteral("<b>%1</b><br><span style=\"color:#64748b;\">%2</span>").arg(name.toHtmlEscaped(), payments::directionLabel(p));
                   },
                   [text](const QJsonObject& p) { return text(p, "partyName"); }),
        richColumn(QStringLiteral("Against"), [](const QJsonObject& p) { return html(payments::billsText(p)); },
                   [](const QJsonObject& p) { return payments::billsText(p); }),
        richColumn(QStringLiteral("Mode"), [text](const QJsonObject& p) { return html(text(p, "mode"), text(p, "reference")); },
                   [text](const QJsonObject& p) { return text(p, "mode"); }, 170),
        richColumn(QStringLiteral("Amount"),
                   [text](const QJsonObject& p) {
                       // Anything but "out" counts as money in, the same choice directionLabel()
                       // makes, so sign, colour and label agree.
                       const bool in = text(p, "direction") != QLatin1String("out");
                       QString out = QStringLiteral("<span style=\"color:%1; font-weight:700;\">%2 %3</span>")
                                         .arg(in ? QStringLiteral("#0a7a48") : QStringLiteral("#b93b3b"), in ? QStringLiteral("+") : QStringLiteral("−"),
                                              formatRupees(p.value(QLatin1String("amount"))).toHtmlEscaped());
                       // The TDS line is left out when no tax was deducted.
                       if (toNumber(p.value(QLatin1String("tdsAmount"))) > 0)
                           out += QStringLiteral("<br><span style=\"color:#64748b;\">TDS %1</span>").arg(formatRupees(p.value(QLatin1String("tdsAmount"))).toHtmlEscaped());
                       return out;
                   },
                   [](const QJsonObject& p) { return toNumber(p.value(QLatin1String("amount"))); }, 150),
        TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 110},
    });
    // These cells hold HTML, which the default delegate would draw with its tags showing. The
    // actions column gets its own delegate below.
    for (int c : {DateColumn, PartyColumn, BillsColumn, ModeColumn, AmountColumn})
        m_table->setColumnDelegate(c, new RichTextDelegate(m_table->view()));
    ActionsDelegate* actions = m_table->setActions(ActionsColumn, {RowAction{QStringLiteral("delete"), QStringLiteral("Delete"), QStringLiteral("danger"),
                                                                             QStringLiteral("Deleting...")}});
    // The row is matched by id and not by position, so only the payment being deleted reads
    // "Deleting...".
    actions->setBusyTest([this](const QJsonObject& p, const QString&) { return m_deleting && *m_deleting == idOf(p); });
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        if (key == QLatin1String("delete"))
            askDelete(row);
    });
}

// Opening a party view reloads it each time, so it shows payments saved or deleted while it was
// hidden. The register needs no reload here, because refreshAll() keeps it current in every view.
void PaymentsDashboard::setView(View view)
{
    m_view = view;
    m_stack->setCurrentIndex(int(view));
    showCounts();
    if (view == View::Receivables)
        m_receivables->load();
    else if (view == View::Payables)
        m_payables->load();
}

void PaymentsDashboard::setDirection(const QString& direction)
{
    m_direction = direction;
    m_page = 1;
    showCounts();
    load();
}

// Asks for the page that m_page, m_searchText and m_direction describe, so callers set those
// first. The answer replaces rows, summary and totals together; a failure empties them, so old
// rows are not taken for the result of the new request.
void PaymentsDashboard::load()
{
    m_error->clear();
    m_loading = true;
    m_table->setLoading(true, QStringLiteral("Loading payments..."));
    m_latest.run(
        this, payments::listPayments({m_page, kPageSize, m_searchText.trimmed(), m_direction}),
        [this](const QJsonObject& answer) {
            const QJsonObject paging = answer.value(QLatin1String("pagination")).toObject();
            m_rows = answer.value(QLatin1String("payments")).toArray();
            m_summary = answer.value(QLatin1String("summary")).toObject();
            m_total = paging.value(QLatin1String("total")).toInt();
            // An empty register may report 0 pages; at least 1 is kept, so the pager and the clamp
            // in goToPage() have a valid range.
            m_totalPages = std::max(1, paging.value(QLatin1String("totalPages")).toInt());
            m_loading = false;
            m_loadFailed = false;
            m_table->setLoading(false);
            m_table->setRecords(m_rows);
            showCounts();
        },
        [this](const ApiError& error) {
            m_rows = {};
            m_summary = {};
            m_total = 0;
            m_totalPages = 1;
            m_loading = false;
            // Makes showCounts() put a dash for the totals, since zero would read as a real
            // figure.
            m_loadFailed = true;
            m_table->setRecords(m_rows);
            m_table->setLoadFailed();
            showCounts();
            // Shown last, after the table has been given its failed state; the next load() clears
            // it.
            m_error->showError(error.message());
        });
}

// Repaints from the members alone and sends nothing, so it can run before an answer to mark a new
// tab or page and again after it.
void PaymentsDashboard::showCounts()
{
    for (int i = 0; i < m_viewTabs.size(); ++i)
        setStyleProperty(m_viewTabs[i], "active", i == int(m_view));
    // Position i must stand for the same direction as tab i made in buildPayments().
    const QStringList directions{QString(), QStringLiteral("in"), QStringLiteral("out")};
    for (int i = 0; i < m_directionTabs.size(); ++i)
        setStyleProperty(m_directionTabs[i], "active", directions[i] == m_direction);
    const QString unknown = QStringLiteral("–");
    m_receivedCard->setValue(m_loadFailed ? unknown : formatRupees(m_summary.value(QLatin1String("totalIn"))));
    m_paidCard->setValue(m_loadFailed ? unknown : formatRupees(m_summary.value(QLatin1String("totalOut"))));
    // Tells the reader whether the totals cover all payments or only those the search finds.
    const QString hint = m_searchText.trimmed().isEmpty() ? QStringLiteral("All payments") : QStringLiteral("Matching the search");
    m_receivedCard->setHint(hint);
    m_paidCard->setHint(hint);
    m_footer->setText(QStringLiteral("Payments ") + (m_loadFailed ? unknown : QString::number(m_total)));
    m_pager->setPage(m_page, m_totalPages);
}

void PaymentsDashboard::goToPage(int page)
{
    // On page 3 of 3, "next" asks for 4, which is clamped to 3; that is the page already shown, so
    // no request is sent.
    const int target = std::clamp(page, 1, std::max(1, m_totalPages));
    if (target == m_page)
        return;
    m_page = target;
    // Moves the pager at once, while the rows are still on their way.
    showCounts();
    load();
}

// Reloads what a saved or deleted payment changes. The dues cards stand above every view and are
// always reloaded; a party view only when it is open, as setView() loads it on entry.
void PaymentsDashboard::refreshAll()
{
    load();
    m_dues->load();
    if (m_view == View::Receivables)
        m_receivables->load();
    else if (m_view == View::Payables)
        m_payables->load();
}

void PaymentsDashboard::askDelete(int row)
{
    // One deletion runs at a time: while m_deleting is set, further requests are ignored.
    if (row < 0 || row >= m_rows.size() || m_deleting)
        return;
    const QJsonObject p = m_rows.at(row).toObject();
    const QString question = QStringLiteral("Delete the payment of %1 %2 %3? The bills it settled will owe it again.")
                                 .arg(formatRupees(p.value(QLatin1String("amount"))),
                                      p.value(QLatin1String("direction")).toString() == QLatin1String("out") ? QStringLiteral("to") : QStringLiteral("from"),
                                      p.value(QLatin1String("partyName")).toString().isEmpty() ? QStringLiteral("no party") : p.value(QLatin1String("partyName")).toString());
    // The payment is captured by value, because a reload may replace m_rows before the question is
    // answered.
    confirmAction(this, question, [this, p] { remove(p); });
}

void PaymentsDashboard::remove(const QJsonObject& payment)
{
    // Set before the refresh, so that the busy test finds the id when the rows are redrawn.
    m_deleting = idOf(payment);
    m_table->refresh();
    payments::deletePayment(*m_deleting)
        .then(this,
              [this](const QJsonObject&) {
                  m_deleting.reset();
                  // Deleting the only row of page 3 leaves that page empty, so page 2 is loaded
                  // instead. Page 1 stays, even when it becomes empty.
                  if (m_rows.size() == 1 && m_page > 1)
                      --m_page;
                  refreshAll();
              })
        .onFailed(this, [this](const ApiError& error) {
            // The id is cleared before the redraw, which gives the row its Delete action back; the
            // rows themselves were never removed.
            m_deleting.reset();
            m_table->refresh();
            m_error->showError(error.message());
        });
}

QString PaymentsDashboard::errorText() const { return m_error->errorText(); }

} // namespace qv
