/*
 * Runs the screen that lists recent invoices and barcode bills with their e-way bill state and
 * takes a bill through generating or cancelling. load() turns the service's answers into m_rows,
 * from which showRows() draws the table, tabs, summary and picker. A bill goes from the picker or
 * a row button to openForm(), which fetches it, then to generate(); a successful generate or
 * cancel loads the list again. loadGspStatus() fills m_gsp, which drives the connection pill.
 * m_busy spans a fetch, generate or cancel request and holds back row actions, generate() and
 * cancelBill() meanwhile.
 */
#include "eway/EWayBillsDashboard.h"

#include "billing/RegisterRows.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "eway/EWayCancelDialog.h"
#include "eway/EWayForm.h"
#include "eway/EWayPicker.h"
#include "eway/EWayRules.h"
#include "eway/GspConnectDialog.h"
#include "format/Format.h"
#include "service/ApiError.h"
#include "service/EWayBillsApi.h"
#include "service/InvoicesApi.h"
#include "session/AuthStore.h"
#include "shell/WorkspaceShell.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

QString field(const QJsonObject& r, const char* name) { return toText(r.value(QLatin1String(name))); }

// Both texts are escaped because the cell is drawn as HTML: a "<" in a customer's name would
// otherwise be read as markup. Callers pass plain text and must not escape it first, or the
// entities would show.
QString twoLines(const QString& top, const QString& under, bool bold = false)
{
    const QString first = bold ? QStringLiteral("<b>%1</b>").arg(top.toHtmlEscaped()) : top.toHtmlEscaped();
    return first + QStringLiteral("<br><span style='color:#64748b; font-size:12px'>%1</span>").arg(under.toHtmlEscaped());
}

QString invoiceCell(const QJsonObject& r) { return twoLines(field(r, "invoiceNumber"), field(r, "date"), true); }

// The second line depends on the state: a cancelled bill says so and leaves out its validity, a
// bill with a validity date shows it, and one without falls back to the business. A row with
// neither number nor validity thus reads "Not generated" over the business.
QString ewayCell(const QJsonObject& r)
{
    const QString number = field(r, "ewayNumber");
    const QString top = number.isEmpty() ? QStringLiteral("Not generated") : number;
    if (field(r, "status") == QLatin1String("cancelled"))
        return twoLines(top, QStringLiteral("Cancelled at the portal"));
    const QString valid = field(r, "validUntil");
    return twoLines(top, valid.isEmpty() ? field(r, "business") : QStringLiteral("Valid until ") + valid);
}

QString customerCell(const QJsonObject& r) { return twoLines(field(r, "customer"), field(r, "phone")); }

// A vehicle number wins over the mode of transport. With a vehicle and no transporter the cell
// shows the number over "Transporter pending"; with no vehicle, the name of the mode stands on
// top.
QString transportCell(const QJsonObject& r)
{
    const QString vehicle = field(r, "vehicleNumber");
    const QString transporter = field(r, "transporterName");
    return twoLines(vehicle.isEmpty() ? eway::transportModeName(field(r, "transportMode")) : vehicle,
                    transporter.isEmpty() ? QStringLiteral("Transporter pending") : transporter);
}

} // namespace

// The order matters: showRows() and load() use m_search, m_table and m_picker without a null
// check, so the page and the overlays are built first. The two requests at the end are the ones
// that m_pendingFirst, starting at 2, counts down; a target bill waits until the count is used up.
EWayBillsDashboard::EWayBillsDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    frame()->setContent(buildPage());
    buildOverlays();
    connect(this, &ScreenView::inputsChanged, this, &EWayBillsDashboard::applyTarget);
    showRows();
    showGsp();
    load();
    loadGspStatus();
}

QWidget* EWayBillsDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 12);
    column->addWidget(buildHeader(page));
    m_gspLabel = roleLabel(QString(), "info", page);
    m_gspLabel->setObjectName(QStringLiteral("gspMessage"));
    m_gspLabel->setWordWrap(true);
    column->addWidget(m_gspLabel);
    m_search = new QLineEdit(page);
    m_search->setObjectName(QStringLiteral("ewaySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search invoice, E-way bill, customer, vehicle..."));
    m_search->setClearButtonEnabled(true);
    // Typing filters the rows already loaded; no request is sent.
    connect(m_search, &QLineEdit::textChanged, this, &EWayBillsDashboard::showRows);
    column->addWidget(m_search);
    m_error = new MessageLine(page);
    m_error->setObjectName(QStringLiteral("ewayError"));
    column->addWidget(m_error);
    column->addWidget(buildTable(page), 1);
    m_summary = roleLabel(QString(), nullptr, page);
    m_summary->setObjectName(QStringLiteral("ewaySummary"));
    m_summary->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(m_summary);
    return page;
}

QWidget* EWayBillsDashboard::buildHeader(QWidget* page)
{
    // Title and actions on one line, the tabs under them: the header stays as narrow as the page.
    auto* header = new QWidget(page);
    auto* v = new QVBoxLayout(header);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(roleLabel(QStringLiteral("E-way Bills"), "heading", header), 1);
    m_pill = new Pill(QString(), Pill::Tone::Warning, header);
    m_pill->setObjectName(QStringLiteral("gspPill"));
    m_connect = new QPushButton(QStringLiteral("Connect GSP"), header);
    m_connect->setProperty("variant", "secondary");
    connect(m_connect, &QPushButton::clicked, this, &EWayBillsDashboard::openConnect);
    m_create = new QPushButton(QStringLiteral("Create E-Way Bill"), header);
    m_create->setProperty("variant", "primary");
    connect(m_create, &QPushButton::clicked, this, [this] { openPicker(); });
    top->addWidget(m_pill);
    top->addWidget(m_connect);
    top->addWidget(m_create);
    v->addLayout(top);
    QHBoxLayout* tabs = tabBarRow(header);
    QWidget* tabBar = tabs->parentWidget();
    // The key is kept twice: as the "filter" property, from which showRows() derives the tab's
    // caption and active state, and in the click handler, which captures the bare pointer and so
    // relies on the strings of kFilters outliving the tabs.
    for (const char* key : eway::kFilters) {
        QPushButton* tab = tabButton(QString(), tabBar);
        tab->setProperty("filter", QLatin1String(key));
        // A click on a tab leaves the keyboard focus where it was, for instance in the search
        // field.
        tab->setFocusPolicy(Qt::NoFocus);
        connect(tab, &QPushButton::clicked, this, [this, key] { setFilter(QLatin1String(key)); });
        tabs->addWidget(tab);
        m_tabs << tab;
    }
    v->addWidget(tabBar, 0, Qt::AlignLeft);
    return header;
}

QWidget* EWayBillsDashboard::buildTable(QWidget* page)
{
    auto* card = new Card(page);
    card->body()->setContentsMargins(0, 4, 0, 0);
    m_table = new RecordTable(card);
    // Adapts a function that returns a cell's text to the callback of a column. Roles other than
    // DisplayRole get an invalid QVariant, so the markup does not turn up elsewhere, say as a
    // tooltip.
    const auto html = [](QString (*cell)(const QJsonObject&)) {
        return [cell](const QJsonObject& r, int role) -> QVariant { return role == Qt::DisplayRole ? QVariant(cell(r)) : QVariant(); };
    };
    // The order must match enum Column, because the delegates and the actions below are set by its
    // values: InvoiceColumn is 0 and ActionsColumn is 6.
    m_table->setColumns({
        TableColumn{QStringLiteral("Invoice"), QStringLiteral("invoiceNumber"), html(&invoiceCell), Qt::AlignLeft | Qt::AlignVCenter, 126},
        TableColumn{QStringLiteral("E-way Bill #"), QStringLiteral("ewayNumber"), html(&ewayCell), Qt::AlignLeft | Qt::AlignVCenter, 128},
        TableColumn{QStringLiteral("Status"), QStringLiteral("status"),
                    html([](const QJsonObject& r) { return eway::statusText(field(r, "status")); }), Qt::AlignLeft | Qt::AlignVCenter, 120},
        TableColumn{QStringLiteral("Customer"), QStringLiteral("customer"), html(&customerCell)},
        TableColumn{QStringLiteral("Transport"), QStringLiteral("vehicleNumber"), html(&transportCell), Qt::AlignLeft | Qt::AlignVCenter, 116},
        TableColumn{QStringLiteral("Amount"), QStringLiteral("amount"),
                    html([](const QJsonObject& r) { return formatRupees(r.value(QLatin1String("amount")).toDouble()); }),
                    Qt::AlignLeft | Qt::AlignVCenter, 96},
        TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, 150}, // "Update GSP" over "Cancel"
    });
    for (int column : {InvoiceColumn, EwayColumn, CustomerColumn, TransportColumn, AmountColumn})
        m_table->setColumnDelegate(column, new RichTextDelegate(m_table->view()));
    m_table->setColumnDelegate(StatusColumn, new PillDelegate([](const QJsonObject& r) { return eway::statusTone(field(r, "status")); }, m_table->view()));
    ActionsDelegate* actions = m_table->setActions(
        ActionsColumn, {RowAction{QStringLiteral("send"), QStringLiteral("Send to GSP"), {}, {}}, RowAction{QStringLiteral("cancel"), QStringLiteral("Cancel"), QStringLiteral("danger"), {}}});
    // Both texts follow the state of the e-way bill. A generated one offers "Update GSP" and
    // "Cancel"; a row in another state, such as a cancelled one, keeps "Send to GSP" and gets an
    // empty text for the cancel action.
    actions->setTextOf([](const QJsonObject& r, const RowAction& a) {
        const bool generated = field(r, "status") == QLatin1String("generated");
        if (a.key == QLatin1String("cancel"))
            return generated ? a.text : QString();
        return generated ? QStringLiteral("Update GSP") : a.text;
    });
    actions->setDisabledTest([this](const QJsonObject&, const QString&) { return m_busy; });
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        if (m_busy || row < 0 || row >= m_rows.size())
            return;
        if (key == QLatin1String("send"))
            openForm(field(m_rows.at(row).toObject(), "invoiceNumber"));
        else if (key == QLatin1String("cancel"))
            askCancel(row);
    });
    m_table->setEmptyText(QStringLiteral("No E-way bills found yet."));
    card->body()->addWidget(m_table, 1);
    return card;
}

// The dialogs report through signals, while the requests to fetch, generate and cancel are sent
// from this class. The picker is asked to close before the form's bill is fetched. A status that
// the connect dialog reports replaces m_gsp directly, without another status request.
void EWayBillsDashboard::buildOverlays()
{
    QWidget* host = frame()->overlayHost();
    m_picker = new EWayPicker(host);
    connect(m_picker, &EWayPicker::generateRequested, this, [this](const QString& number) {
        m_picker->requestClose();
        openForm(number);
    });
    m_form = new EWayForm(host);
    connect(m_form, &EWayForm::generateRequested, this, &EWayBillsDashboard::generate);
    m_dialog = new GspConnectDialog(host);
    connect(m_dialog, &GspConnectDialog::messageChanged, this, [this](const QString& text, bool failed) { setGspMessage(text, failed); });
    connect(m_dialog, &GspConnectDialog::connected, this, [this](const QJsonObject& status) {
        m_gsp = status;
        showGsp();
    });
    m_cancelDialog = new EWayCancelDialog(host);
    connect(m_cancelDialog, &EWayCancelDialog::cancelRequested, this, &EWayBillsDashboard::cancelBill);
}

// Fetches both lists side by side and replaces m_rows in one step. Until the answer arrives the
// old rows stay in m_rows, and the picker gets them together with the loading flag. Runs at the
// start and after each successful generate or cancel.
void EWayBillsDashboard::load()
{
    setErrorText(QString());
    m_loading = true;
    m_table->setLoading(true, QStringLiteral("Loading E-way bills..."));
    m_picker->setRows(m_rows, true);
    const QString business = registers::businessName(auth()->user());
    // Invoices and barcode bills both travel with e-way bills (the register offers them for both).
    QList<QFuture<QJsonObject>> lists{invoices::listInvoiceSummaries(QStringLiteral("invoice"), kRecentBills),
                                      invoices::listInvoiceSummaries(QStringLiteral("barcode"), kRecentBills)};
    // whenAll() finishes once both requests have, whether they succeeded or failed, so each one
    // has to be examined, and waitForFinished() returns at once here. One failure is enough to
    // fail the combined future; if both failed, the error of the "invoice" list is reported, as it
    // is looked at first. "more" is true when either list was cut.
    QFuture<QJsonObject> both = QtFuture::whenAll(lists.begin(), lists.end()).then([](const QList<QFuture<QJsonObject>>& answers) {
        const auto answerOf = [](QFuture<QJsonObject> answer) {
            answer.waitForFinished(); // rethrows the request's failure
            if (answer.resultCount() == 0) // dropped, the client gone
                throw ApiError(QStringLiteral("Request failed"));
            return answer.result();
        };
        const QJsonObject a = answerOf(answers.at(0));
        const QJsonObject b = answerOf(answers.at(1));
        return QJsonObject{{QStringLiteral("invoices"), eway::mergeLists(a.value(QLatin1String("invoices")).toArray(), b.value(QLatin1String("invoices")).toArray())},
                           {QStringLiteral("more"), a.value(QLatin1String("more")).toBool() || b.value(QLatin1String("more")).toBool()}};
    });
    m_latest.run(
        this, both,
        [this, business](const QJsonObject& answer) {
            QJsonArray rows;
            for (const QJsonValue& v : answer.value(QLatin1String("invoices")).toArray())
                rows.append(eway::ewayRow(v.toObject(), business));
            m_rows = rows;
            m_cut = answer.value(QLatin1String("more")).toBool();
            // Cleared before showRows() and applyTarget(), which both hold back while it is set.
            m_loading = false;
            m_table->setLoading(false);
            showRows();
            // At the start, if the list answers first, the count goes from 2 to 1 and the handler
            // returns, leaving the target to loadGspStatus(). If it answers second, the count goes
            // from 1 to 0 and the target is opened here. Once m_firstLoads is false the count is
            // no longer touched and a reload goes straight on to applyTarget().
            if (m_firstLoads && --m_pendingFirst > 0)
                return;
            m_firstLoads = false;
            applyTarget();
        },
        [this](const ApiError& error) {
            // The old rows are dropped, so the tabs, the summary and the picker fall back to an
            // empty list along with the table. applyTarget() is not called, as there is no row
            // left to match.
            m_rows = {};
            m_cut = false;
            m_loading = false;
            m_table->setLoading(false);
            showRows();
            m_table->setLoadFailed(); // after the rows: no "No E-way bills found yet." under the failure
            setErrorText(error.message());
            if (m_firstLoads && --m_pendingFirst <= 0)
                m_firstLoads = false;
        });
}

// The handlers are bound to `this`, so Qt does not run them once the dashboard is destroyed. A
// failure counts towards the first loads like an answer does; otherwise a target bill would never
// open at the start when the GSP status cannot be had.
void EWayBillsDashboard::loadGspStatus()
{
    m_gspLoading = true;
    showGsp();
    ewaybills::gspStatus()
        .then(this,
              [this](const QJsonObject& answer) {
                  m_gspLoading = false;
                  m_gsp = answer.value(QLatin1String("gsp")).toObject();
                  setGspMessage(eway::gspMessage(*m_gsp));
                  showGsp();
                  if (m_firstLoads && --m_pendingFirst <= 0) {
                      m_firstLoads = false;
                      applyTarget();
                  }
              })
        .onFailed(this, [this](const ApiError& error) {
            m_gspLoading = false;
            // No value stands for an unknown status, which showGsp() tells apart from a GSP that
            // is not configured.
            m_gsp.reset();
            setGspMessage(error.message(), true);
            showGsp();
            if (m_firstLoads && --m_pendingFirst <= 0) {
                m_firstLoads = false;
                applyTarget();
            }
        });
}

QList<int> EWayBillsDashboard::shownRows() const { return eway::filterRows(m_rows, m_filter, m_search->text()); }

// Redraws what depends on m_rows, the filter or the search text. The counts on the tabs and in the
// summary are taken over all loaded rows, the value over the shown ones: with 5 rows loaded, 2 of
// them generated, and a search that leaves one bill of 1000, the summary still says "Generated 2"
// while the value is that of the one bill.
void EWayBillsDashboard::showRows()
{
    const QList<int> shown = shownRows();
    // During a load the table keeps its loading state; the handlers in load() clear the flag and
    // then call this method again.
    if (!m_loading) {
        QJsonArray records;
        for (int i : shown)
            records.append(m_rows.at(i));
        m_table->setRecords(records);
    }
    for (QPushButton* tab : m_tabs) {
        const QString key = tab->property("filter").toString();
        // These three tabs show a count after their caption; the others show the caption alone.
        const bool counted = key == QLatin1String("all") || key == QLatin1String("not-created") || key == QLatin1String("generated");
        tab->setText(eway::filterCaption(key) + (counted ? QLatin1Char(' ') + QString::number(eway::countStatus(m_rows, key)) : QString()));
        setStyleProperty(tab, "active", key == m_filter);
    }
    // %L1 writes the limit with the locale's digit grouping, such as 1,000. The limit holds for
    // each of the two lists, so the note can stand under as many as 2,000 rows.
    m_summary->setText(QStringLiteral("Generated %1      Pending %2      Value %3")
                           .arg(eway::countStatus(m_rows, QStringLiteral("generated")))
                           .arg(eway::countStatus(m_rows, QStringLiteral("not-created")))
                           .arg(formatRupees(eway::sumAmounts(m_rows, shown)))
                       + (m_cut ? QStringLiteral("      (the newest %L1 invoices and barcode bills)").arg(kRecentBills) : QString()));
    // The picker gets the full list, untouched by this screen's filter and search.
    m_picker->setRows(m_rows, m_loading);
}

void EWayBillsDashboard::showGsp()
{
    const bool configured = m_gsp && m_gsp->value(QLatin1String("configured")).toBool();
    // "Connected" once the provider has taken the details; saved ones are not known to work yet.
    const bool verified = configured && m_gsp->value(QLatin1String("verified")).toBool();
    // With no status at hand, as before the first answer or after a failed request, the text is
    // the same as for a GSP that is not configured; the tone tells the two apart, Warning against
    // Danger.
    m_pill->setText(verified ? QStringLiteral("GSP Connected") : configured ? QStringLiteral("GSP Details Saved") : QStringLiteral("GSP Not Connected"));
    m_pill->setTone(!m_gsp ? Pill::Tone::Warning : configured ? Pill::Tone::Success : Pill::Tone::Danger);
    m_connect->setEnabled(!m_gspLoading);
}

void EWayBillsDashboard::setGspMessage(const QString& text, bool failed)
{
    m_gspMessage = text;
    m_gspFailed = failed && !text.isEmpty();
    m_gspLabel->setText(text);
    setStyleProperty(m_gspLabel, "role", m_gspFailed ? "error" : "info");
    showGspLabel();
    // The comparison stops an echo: a message that came in through the dialog's messageChanged is
    // not written back when the dialog already holds it.
    if (m_dialog && m_dialog->message() != text)
        m_dialog->setMessage(text, failed);
}

// One message for one fault: when the list failed for the same reason, its line says it already.
void EWayBillsDashboard::showGspLabel()
{
    // Runs after a change to either text, since either can start or end the match. The label is
    // merely hidden and keeps its text, so it comes back when the error line is cleared or says
    // something else.
    const QString text = m_gspLabel->text();
    m_gspLabel->setVisible(!text.isEmpty() && text != m_error->errorText());
}

void EWayBillsDashboard::setFilter(const QString& filter)
{
    m_filter = filter;
    showRows();
}

// Opens the picker on the bill the screen was asked for. It is called when the inputs change and
// again from the answers of the requests, so it can simply return while a load is running or the
// first answers are still due.
void EWayBillsDashboard::applyTarget()
{
    const QString target = targetInvoiceNumber().trimmed();
    if (target.isEmpty() || target == m_lastTarget || m_loading || m_firstLoads)
        return;
    if (eway::indexOfInvoice(m_rows, target) < 0)
        return; // tried again when the list changes
    m_filter = QStringLiteral("all");
    // Clearing a filled search field redraws through textChanged, but clearing an empty one emits
    // nothing, so showRows() is still called below for the changed filter.
    m_search->clear();
    // Remembered once the bill has been found: a number that is not in the list is tried again
    // after the next load, while a found one does not open the picker again at each reload, such
    // as the one after generate().
    m_lastTarget = target;
    showRows();
    openPicker(target);
}

void EWayBillsDashboard::openPicker(const QString& number) { m_picker->openWith(number); }

// The form gets a newly fetched copy of the bill rather than the row in the list, which comes from
// a request for summaries. The business name is read before the request, the date when the answer
// arrives. On failure the form is not opened and the screen shows the error.
void EWayBillsDashboard::openForm(const QString& number)
{
    setErrorText(QString());
    setBusy(true);
    const QString business = registers::businessName(auth()->user());
    invoices::fetchInvoice(number)
        .then(this,
              [this, business](const QJsonObject& answer) {
                  setBusy(false);
                  m_form->openRow(eway::ewayRow(answer.value(QLatin1String("invoice")).toObject(), business), todayIso());
              })
        .onFailed(this, [this](const ApiError& error) {
            setBusy(false);
            setErrorText(error.message());
        });
}

// The guard stops a second request while one is running, and a request from a form that holds no
// bill. Success closes the form and loads the list, so the new state comes from the service
// instead of being patched into the row here. A failure does not close the form, which keeps the
// entries for another try, and the reason appears both in it and on the screen.
void EWayBillsDashboard::generate()
{
    if (m_busy || m_form->row().isEmpty())
        return;
    setErrorText(QString());
    setBusy(true);
    m_form->setGenerating(true);
    m_form->showError(QString());
    ewaybills::generateEwayBill(field(m_form->row(), "invoiceNumber"), m_form->values())
        .then(this,
              [this](const QJsonObject&) {
                  setBusy(false);
                  m_form->setGenerating(false);
                  m_form->requestClose();
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            setBusy(false);
            m_form->setGenerating(false);
            setErrorText(error.message());
            m_form->showError(error.message());
        });
}

void EWayBillsDashboard::askCancel(int row)
{
    if (m_busy || row < 0 || row >= m_rows.size())
        return;
    m_cancelDialog->openFor(m_rows.at(row).toObject());
}

// The service asks the GSP to cancel it at the portal and stores "cancelled" only when the portal
// takes it; a refusal leaves the bill generated and says why, in the dialog and on the screen.
void EWayBillsDashboard::cancelBill(const QString& number, int reasonCode, const QString& remark)
{
    if (m_busy)
        return;
    setErrorText(QString());
    // Locks the row actions and, with the next call, the dialog. Both handlers have to release the
    // two again, or the dialog would stay on "Cancelling..." and the rows disabled.
    setBusy(true);
    m_cancelDialog->setCancelling(true);
    ewaybills::cancelEwayBill(number, reasonCode, remark)
        .then(this,
              [this](const QJsonObject&) {
                  setBusy(false);
                  m_cancelDialog->setCancelling(false);
                  m_cancelDialog->requestClose();
                  load();
              })
        .onFailed(this, [this](const ApiError& error) {
            setBusy(false);
            m_cancelDialog->setCancelling(false);
            m_cancelDialog->showError(error.message());
            setErrorText(error.message());
        });
}

// Waits for a running status request, because its answer would replace the m_gsp that the dialog
// is opened with. The old message is removed first, from the screen and from the dialog. An
// unknown status is passed on as an empty object.
void EWayBillsDashboard::openConnect()
{
    if (m_gspLoading)
        return;
    setGspMessage(QString());
    m_dialog->openFor(m_gsp.value_or(QJsonObject{}));
}

// The refresh is needed because the disabled test of the row actions reads m_busy, and nothing
// else tells the table that it changed.
void EWayBillsDashboard::setBusy(bool busy)
{
    m_busy = busy;
    m_table->refresh();
}

QString EWayBillsDashboard::errorText() const { return m_error->errorText(); }

void EWayBillsDashboard::setErrorText(const QString& text)
{
    if (text.isEmpty())
        m_error->clear();
    else
        m_error->showError(text);
    showGspLabel();
}

} // namespace qv
