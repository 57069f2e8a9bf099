/*
 * Shows one page of a due report as a sortable table, for customers or suppliers depending on
 * m_direction. load() asks the service for the chosen day and page and keeps the reply in
 * m_answer; showAnswer() then fills the table, totals line, pager and buttons from it.
 * serviceSends() reads m_answer, while row actions and remindAll() read m_rows, so the two must
 * always be replaced together. The constructor requests nothing, so the owner has to call load()
 * for the first page. Payments and single reminders leave as signals, whereas muting and bulk
 * reminders call the service from here.
 */
#include "payments/ReceivablesView.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "service/ApiError.h"
#include "service/PaymentsApi.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// Keys of the age buckets in the service's JSON, youngest first. One index picks the key, the
// column title and the totals label, so the order must match both title lists and the columns
// Current to Over90.
constexpr const char* kBuckets[] = {"0-30", "31-60", "61-90", "90+"};

double bucket(const QJsonObject& party, int i) { return toNumber(party.value(QLatin1String("buckets")).toObject().value(QLatin1String(kBuckets[i]))); }

// A missing, null or non-numeric id reads as 0, so such a party counts as having no saved record.
// Muting and bulk reminders work by id and leave these parties out.
bool hasRecord(const QJsonObject& party) { return party.value(QLatin1String("partyId")).toInteger() > 0; }

std::optional<qint64> recordOf(const QJsonObject& party)
{
    return hasRecord(party) ? std::optional<qint64>(party.value(QLatin1String("partyId")).toInteger()) : std::nullopt;
}

// Day and month get no leading zero: 2000-03-05 becomes 5/3/2000. A missing or unreadable date
// gives an empty string.
QString dayText(const QString& iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year()) : QString();
}

// An amount cell: the amount as its sort value, a muted dash for nothing.
TableColumn moneyColumn(const QString& title, std::function<double(const QJsonObject&)> amount, bool strong = false)
{
    TableColumn c{title, QString(), {}, Qt::AlignRight | Qt::AlignVCenter, strong ? 112 : 100};
    // The lambda is kept in the column and runs long after moneyColumn() has returned, so it must
    // capture by value.
    c.value = [amount, strong](const QJsonObject& party, int role) -> QVariant {
        const double v = amount(party);
        // Sorting needs the bare number: compared as text, 1000 would come before 200.
        if (role == RecordTableModel::RawValueRole)
            return v;
        if (role == Qt::DisplayRole) {
            // Just an exact zero becomes the dash; a negative amount is still written out.
            if (v == 0)
                return QStringLiteral("<div align=\"right\" style=\"color:#94a3b8;\">-</div>");
            const QString text = formatRupees(v).toHtmlEscaped();
            return strong ? QStringLiteral("<div align=\"right\"><b>%1</b></div>").arg(text) : QStringLiteral("<div align=\"right\">%1</div>").arg(text);
        }
        return {};
    };
    return c;
}

} // namespace

// Any direction other than "out" is taken as "in", so the rest of the class can test for one value
// and treat the other as its opposite.
ReceivablesView::ReceivablesView(const QString& direction, QWidget* parent)
    : QWidget(parent)
    , m_direction(direction == QLatin1String("out") ? QStringLiteral("out") : QStringLiteral("in"))
{
    const bool in = m_direction == QLatin1String("in");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(10);
    tools->addWidget(roleLabel(in ? QStringLiteral("What each customer owes, by days past the due date.")
                                  : QStringLiteral("What the business owes each supplier, by days since the purchase."),
                               "muted", this),
                     1);
    tools->addWidget(roleLabel(QStringLiteral("As of"), nullptr, this));
    m_asOf = new QDateEdit(QDate::currentDate(), this);
    m_asOf->setObjectName(in ? QStringLiteral("receivablesAsOf") : QStringLiteral("payablesAsOf"));
    m_asOf->setCalendarPopup(true);
    m_asOf->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_asOf->setMinimumWidth(165);
    // Connected after the field has its date, so building the view sends no request. The page goes
    // back to 1 because another day can have fewer pages than the one being shown.
    connect(m_asOf, &QDateEdit::dateChanged, this, [this] {
        m_page = 1;
        load();
    });
    tools->addWidget(m_asOf);
    m_remindAll = new QPushButton(QStringLiteral("Send WhatsApp reminders"), this);
    m_remindAll->setProperty("variant", "secondary");
    m_remindAll->setToolTip(QStringLiteral("The service sends each customer on this page their open bills and a UPI link."));
    // Stays hidden until an answer shows that the service can send reminders; showAnswer() decides
    // that after each load.
    m_remindAll->hide();
    connect(m_remindAll, &QPushButton::clicked, this, &ReceivablesView::remindAll);
    tools->addWidget(m_remindAll);
    column->addLayout(tools);

    m_message = new MessageLine(this);
    column->addWidget(m_message);

    auto* card = new Card(this);
    card->body()->setContentsMargins(0, 4, 0, 4);
    m_table = new RecordTable(card);
    m_table->setObjectName(in ? QStringLiteral("receivablesTable") : QStringLiteral("payablesTable"));
    // Needs m_direction and m_table, and must come before the first records are set.
    setupColumns();
    m_table->setEmptyText(in ? QStringLiteral("No customer owes anything on this day.") : QStringLiteral("Nothing is owed to suppliers on this day."));
    m_table->setHeightFitsRows(true);
    card->body()->addWidget(m_table);
    column->addWidget(card);

    auto* footer = new QHBoxLayout;
    m_totals = roleLabel(QString(), nullptr, this);
    m_totals->setObjectName(in ? QStringLiteral("receivablesTotals") : QStringLiteral("payablesTotals"));
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setWordWrap(true);
    footer->addWidget(m_totals, 1);
    m_pager = new Pager(this);
    // Both handlers only move m_page and load. showAnswer() then takes the page from the answer,
    // so the service has the last word on which page is shown.
    connect(m_pager, &Pager::previousRequested, this, [this] {
        m_page = std::max(1, m_page - 1);
        load();
    });
    connect(m_pager, &Pager::nextRequested, this, [this] {
        ++m_page;
        load();
    });
    footer->addWidget(m_pager);
    column->addLayout(footer);
    column->addStretch(1);
}

// Columns are added in the order of the Column enum, because delegates, actions and the later
// width change address them by that enum. A new column needs its place in both.
void ReceivablesView::setupColumns()
{
    const bool in = m_direction == QLatin1String("in");
    TableColumn party{in ? QStringLiteral("Customer") : QStringLiteral("Supplier"), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 0};
    party.value = [](const QJsonObject& p, int role) -> QVariant {
        // The advance (paid ahead, set against no bill) is rare: it reads under the name.
        const QString name = p.value(QLatin1String("name")).toString().trimmed();
        const QString shown = name.isEmpty() ? QStringLiteral("Walk-in customer") : name;
        // Sorting uses the name as shown, so parties without a name sort together under the
        // walk-in text.
        if (role == RecordTableModel::RawValueRole)
            return shown;
        if (role != Qt::DisplayRole)
            return {};
        QString html = QStringLiteral("<b>%1</b>").arg(shown.toHtmlEscaped());
        const int bills = p.value(QLatin1String("bills")).toInt();
        QString detail;
        // One bill reads "1 bill since 5/3/2000", three read "3 bills since ...". A party with no
        // bills can still be listed, for instance for its advance alone, and then has no such
        // text.
        if (bills > 0)
            detail = QStringLiteral("%1 bill%2 since %3")
                         .arg(bills)
                         .arg(bills == 1 ? QString() : QStringLiteral("s"))
                         .arg(dayText(p.value(QLatin1String("oldestBillDate")).toString()));
        const double advance = toNumber(p.value(QLatin1String("advance")));
        if (advance > 0)
            detail += (detail.isEmpty() ? QString() : QStringLiteral(" · ")) + QStringLiteral("advance ") + formatRupees(advance).toHtmlEscaped();
        if (p.value(QLatin1String("doNotRemind")).toBool())
            detail += QStringLiteral(" · no reminders");
        if (!detail.isEmpty())
            html += QStringLiteral("<br><span style=\"color:#64748b;\">%1</span>").arg(detail);
        return html;
    };
    QList<TableColumn> columns{party};
    const QStringList titles{QStringLiteral("0–30 days"), QStringLiteral("31–60"), QStringLiteral("61–90"), QStringLiteral("Over 90")};
    // Bucket i fills column i + 1, as the party comes first: i = 1 reads "31-60" into Days60. The
    // index is captured by value because the loop variable is gone when the cell is drawn.
    for (int i = 0; i < 4; ++i)
        columns << moneyColumn(titles[i], [i](const QJsonObject& p) { return bucket(p, i); });
    columns << moneyColumn(QStringLiteral("Total"), [](const QJsonObject& p) { return toNumber(p.value(QLatin1String("total"))); }, true);
    columns << TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, in ? kActionsWidth : 90};
    m_table->setColumns(columns);
    // Party to Total return HTML for display and would show their tags without this delegate.
    // Actions is left out because setActions() below deals with it.
    for (int c = Party; c <= Total; ++c)
        m_table->setColumnDelegate(c, new RichTextDelegate(m_table->view()));
    // The keys are what the actionTriggered handler compares, so a key changed here must change
    // there and in setTextOf too.
    QList<RowAction> actions{{QStringLiteral("pay"), in ? QStringLiteral("Receive") : QStringLiteral("Pay"), {}, {}}};
    if (in)
        actions << RowAction{QStringLiteral("remind"), QStringLiteral("Remind"), {}, {}} << RowAction{QStringLiteral("quiet"), QStringLiteral("Mute"), {}, {}};
    ActionsDelegate* buttons = m_table->setActions(Actions, actions);
    // "Mute" keeps a customer out of the service's reminders, so it shows only where the service sends them.
    buttons->setTextOf([this](const QJsonObject& p, const RowAction& a) -> QString {
        // Muting is stored against a saved record, so a party without one gets an empty text here.
        // Otherwise the label follows the current mark and names the change a click will make.
        if (a.key == QLatin1String("quiet"))
            return hasRecord(p) && serviceSends() ? (p.value(QLatin1String("doNotRemind")).toBool() ? QStringLiteral("Unmute") : QStringLiteral("Mute")) : QString();
        // A party that owes nothing, such as one listed only for an advance, has nothing to be
        // reminded of.
        if (a.key == QLatin1String("remind") && toNumber(p.value(QLatin1String("total"))) <= 0)
            return QString();
        return a.text;
    });
    // The row is used as an index into m_rows, which keeps the order of the answer. It must
    // therefore be the record's position there and not its place in a sorted view.
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        if (row < 0 || row >= m_rows.size())
            return;
        const QJsonObject p = m_rows.at(row).toObject();
        if (key == QLatin1String("pay"))
            Q_EMIT paymentRequested(m_direction, recordOf(p), p.value(QLatin1String("name")).toString());
        else if (key == QLatin1String("remind"))
            Q_EMIT remindRequested(QJsonObject{{QStringLiteral("id"), recordOf(p) ? QJsonValue(*recordOf(p)) : QJsonValue()},
                                               {QStringLiteral("fullName"), p.value(QLatin1String("name"))}});
        else if (key == QLatin1String("quiet"))
            toggleQuiet(row);
    });
    m_table->view()->setSortingEnabled(true);
    // Section -1 means no sort column, so the rows start in the order the service sent them until
    // a header is clicked.
    m_table->view()->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// Requests the report for the current direction, day and page. Whatever changes one of these must
// call load() afterwards, since nothing is filtered locally.
void ReceivablesView::load()
{
    m_loading = true;
    m_message->clear();
    m_table->setLoading(true, QStringLiteral("Loading..."));
    m_latest.run(
        this, payments::dueReport(m_direction, m_asOf->date().toString(Qt::ISODate), m_page, kPageSize),
        [this](const QJsonObject& answer) {
            m_loading = false;
            // Must be stored before showAnswer(), which takes no argument and reads m_answer, also
            // through serviceSends().
            m_answer = answer;
            m_table->setLoading(false);
            showAnswer();
        },
        [this](const ApiError& error) {
            m_loading = false;
            // Rows of the previous day or page must not stay under a date they don't belong to.
            // Emptying m_answer also makes serviceSends() false, in step with hiding the button
            // below.
            m_answer = {};
            m_rows = {};
            m_table->setRecords(m_rows);
            m_table->setLoadFailed();
            m_totals->setText(QString());
            m_remindAll->hide();
            m_message->showError(error.message());
        });
}

// Redraws everything that depends on m_answer. It can run again on the same answer, as it replaces
// contents and adds nothing.
void ReceivablesView::showAnswer()
{
    m_rows = m_answer.value(QLatin1String("parties")).toArray();
    m_table->setRecords(m_rows);
    // These totals come from the service and cover all parties, so they can't be checked by adding
    // up the rows of one page.
    const QJsonObject totals = m_answer.value(QLatin1String("totals")).toObject();
    const QJsonObject buckets = totals.value(QLatin1String("buckets")).toObject();
    QStringList parts{QStringLiteral("<b>Total %1</b>").arg(formatRupees(totals.value(QLatin1String("total"))).toHtmlEscaped())};
    const QStringList labels{QStringLiteral("0–30 days"), QStringLiteral("31–60"), QStringLiteral("61–90"), QStringLiteral("over 90")};
    for (int i = 0; i < 4; ++i)
        parts << QStringLiteral("%1 %2").arg(labels[i], formatRupees(buckets.value(QLatin1String(kBuckets[i]))).toHtmlEscaped());
    if (toNumber(totals.value(QLatin1String("advance"))) > 0)
        parts << QStringLiteral("advances %1").arg(formatRupees(totals.value(QLatin1String("advance"))).toHtmlEscaped());
    m_totals->setText(parts.join(QStringLiteral(" &nbsp;·&nbsp; ")));
    const QJsonObject paging = m_answer.value(QLatin1String("pagination")).toObject();
    // A missing page number reads as 0 and is raised to 1, and so is the page count, so an empty
    // report shows as page 1 of 1.
    m_page = std::max(1, paging.value(QLatin1String("page")).toInt());
    m_pager->setPage(m_page, std::max(1, paging.value(QLatin1String("totalPages")).toInt()));
    m_remindAll->setVisible(serviceSends());
    // The Mute button needs 70 more pixels, giving 275 instead of 205. The width is set on each
    // answer because the setting comes with the answer; supplier rows have a single button and
    // keep their 90.
    if (m_direction == QLatin1String("in"))
        m_table->view()->setColumnWidth(Actions, serviceSends() ? kActionsWidth + 70 : kActionsWidth);
}

// False before the first answer and after a failed load, since m_answer is empty then.
bool ReceivablesView::serviceSends() const
{
    return m_direction == QLatin1String("in") && m_answer.value(QLatin1String("whatsappConfigured")).toBool();
}

// Flips the reminder mark of one customer. The row must be valid, which the actionTriggered
// handler has checked.
void ReceivablesView::toggleQuiet(int row)
{
    const QJsonObject p = m_rows.at(row).toObject();
    const std::optional<qint64> id = recordOf(p);
    if (!id)
        return;
    const bool quiet = !p.value(QLatin1String("doNotRemind")).toBool();
    // The name and the new mark are captured by value because m_rows may hold another page when
    // the reply comes. The mark isn't changed locally: the reload after success brings it back
    // from the service, so the label and remindAll() follow what was stored.
    payments::setDoNotRemind(*id, quiet)
        .then(this,
              [this, name = p.value(QLatin1String("name")).toString(), quiet](const QJsonObject&) {
                  showMessage(quiet ? QStringLiteral("%1 will not be sent reminders.").arg(name) : QStringLiteral("%1 may be sent reminders again.").arg(name), false);
                  load();
              })
        .onFailed(this, [this](const ApiError& error) { showMessage(error.message(), true); });
}

// Reminds the customers of the loaded page only, not of the whole report.
void ReceivablesView::remindAll()
{
    QList<qint64> ids;
    for (const QJsonValue& v : std::as_const(m_rows)) {
        const QJsonObject p = v.toObject();
        // Three conditions apply: a saved record, no mute mark and something due. With one walk-in
        // party, one muted customer and one who owes 500, only the last is asked for and the
        // question says "1 customer".
        if (recordOf(p) && !p.value(QLatin1String("doNotRemind")).toBool() && toNumber(p.value(QLatin1String("total"))) > 0)
            ids << *recordOf(p);
    }
    if (ids.isEmpty())
        return showMessage(QStringLiteral("No customer on this page can be reminded: each needs a saved record and something due."), true);
    // The ids are copied into the callback, so the customers reminded are those counted in the
    // question even if the table is reloaded meanwhile.
    confirmAction(this, QStringLiteral("Send a WhatsApp reminder to %1 customer%2?").arg(ids.size()).arg(ids.size() == 1 ? QString() : QStringLiteral("s")),
                  [this, ids] {
                      // Disabled while the request runs so a second click can't send the same
                      // reminders twice. Both the success and the failure branch must enable it
                      // again.
                      m_remindAll->setEnabled(false);
                      payments::sendReminders(ids)
                          .then(this,
                                [this](const QJsonObject& answer) {
                                    m_remindAll->setEnabled(true);
                                    showMessage(answer.value(QLatin1String("message")).toString(), false);
                                })
                          .onFailed(this, [this](const ApiError& error) {
                              m_remindAll->setEnabled(true);
                              showMessage(error.message(), true);
                          });
                  });
}

void ReceivablesView::showMessage(const QString& text, bool failed)
{
    if (failed)
        m_message->showError(text);
    else
        m_message->showSuccess(text);
}

} // namespace qv
