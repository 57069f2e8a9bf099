/*
 * Runs the reports screen: it turns the chosen kind, period and customer into requests, keeps the
 * last answer of each kind and redraws the cards and panels from it. Both kinds go through
 * m_reportRound and share m_loading and m_reportError. When a run is answered, its callback
 * updates the held report, ends loading, redraws and then settles a waiting download, and that
 * order matters because each step reads what the one before it set. A PDF is made only from a
 * report that is current and holds all the invoices it counts, so a download may first run the
 * report or fetch further pages.
 */
#include "reports/ReportsDashboard.h"

#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "payments/DuesCards.h"
#include "pdf/DocumentPdf.h"
#include "pdf/FinancialReportPdf.h"
#include "pdf/FinancialReportText.h"
#include "reports/ReportPanel.h"
#include "reports/ReportRules.h"
#include "service/ApiError.h"
#include "service/CustomersApi.h"
#include "service/ReportsApi.h"
#include "shell/WorkspaceShell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>

namespace qv {

namespace {

// The picker makes one request of this size and asks for no further page.
constexpr int kCustomerListSize = 50;

QString text(const QJsonObject& o, const char* key) { return toText(o.value(QLatin1String(key))); }

// "Connection refused" as a sentence, so that another can follow it.
QString sentence(const QString& text)
{
    const QString t = text.trimmed();
    // Empty text stays empty, so no lone full stop appears.
    return t.isEmpty() || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('!')) || t.endsWith(QLatin1Char('?')) ? t : t + QLatin1Char('.');
}

} // namespace

ReportsDashboard::ReportsDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    m_chooseSave = [](QWidget* p, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Download PDF"), proposed, QStringLiteral("PDF files (*.pdf)"));
    };
    // The page has to exist before the show methods below, which write into its widgets.
    frame()->setContent(buildPage());
    // The starting dates must be set before runFinancial, which refuses to run without them.
    if (const auto range = reports::presetRange(m_period, QDate::currentDate())) {
        m_start = range->start;
        m_end = range->end;
    }
    showDates();
    showKind();
    showCustomers();
    showFinancial();
    showLedger();
    loadCustomers();
    runFinancial();
}

QString ReportsDashboard::messageText() const { return m_message->text(); }

QString ReportsDashboard::reportTitle() const { return reports::reportTitle(m_period); }

void ReportsDashboard::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    setMessage(QString());
    // The error is shared by both kinds. Left in place, a failed ledger would make an empty
    // financial report read as failed, and the other way round.
    m_reportError.clear();
    showKind();
    // A ledger needs a customer, and the first one listed is chosen when the list arrives, so the
    // list is loaded before the ledger runs. If that fails, its message stays and no ledger is
    // asked for.
    if (m_kind == Kind::Ledger && m_customers.isEmpty())
        loadCustomers([this](bool ok) {
            // The user may have gone back to the financial report while the list was loading.
            if (ok && m_kind == Kind::Ledger)
                runLedger();
        });
    else
        apply();
}

void ReportsDashboard::setPeriod(const QString& period)
{
    m_period = period;
    // "custom" gives no range, so the dates last shown stay as the start for editing.
    if (const auto range = reports::presetRange(period, QDate::currentDate())) {
        m_start = range->start;
        m_end = range->end;
    }
    showDates();
    apply();
}

void ReportsDashboard::apply()
{
    if (m_kind == Kind::Financial)
        runFinancial();
    else
        runLedger();
}

void ReportsDashboard::loadMoreInvoices(std::function<void(bool ok)> done)
{
    // `done` hears whether a current report is held, not whether rows were added: with nothing
    // left to fetch it still gets true.
    if (m_loading || m_financial.isEmpty() || m_financialStale || !reports::invoicesMissing(m_financial)) {
        if (done)
            done(!m_financial.isEmpty() && !m_financialStale);
        return;
    }
    // A copy, because the answer carries only its own page. Its size tells the service where to go
    // on: with 100 held, the request passes 100 where a first one passes 0.
    const QJsonArray held = m_financial.value(QLatin1String("invoices")).toArray();
    // The period of the report held, not the dates the filter shows now.
    const QJsonObject range = m_financial.value(QLatin1String("range")).toObject();
    setLoading(true);
    m_reportRound.run(
        this, reports::financialReport(text(range, "startDate"), text(range, "endDate"), held.size(), m_invoicePage),
        [this, held, done](const QJsonObject& answer) {
            QJsonArray invoices = held;
            for (const QJsonValue& v : answer.value(QLatin1String("invoices")).toArray())
                invoices.append(v);
            // The totals of the newest answer: documents saved meanwhile count in them.
            m_financial = answer;
            // Puts the joined list in place of the single page, so the size is right for the next
            // request.
            m_financial.insert(QStringLiteral("invoices"), invoices);
            // Loading ends before the redraw, which enables the button for more invoices according
            // to m_loading.
            setLoading(false);
            showFinancial();
            if (done)
                done(true);
        },
        [this, done](const ApiError& error) {
            // The held report is neither cleared nor marked stale: its rows are still good, and
            // the redraw enables the button for another try.
            setLoading(false);
            setMessage(QStringLiteral("More invoices could not be loaded. ") + sentence(error.message()));
            showFinancial();
            if (done)
                done(false);
        });
}

void ReportsDashboard::loadAllInvoices(std::function<void(bool ok)> done)
{
    // `done` is called without a check here, so it must be set.
    if (!reports::invoicesMissing(m_financial) || m_financial.isEmpty() || m_financialStale) {
        done(!m_financial.isEmpty() && !m_financialStale);
        return;
    }
    const qsizetype before = m_financial.value(QLatin1String("invoices")).toArray().size();
    // Each round fetches one page and calls this method again until the test at its top ends it:
    // with 230 invoices and pages of 100, the list grows from 100 to 200 to 230.
    loadMoreInvoices([this, before, done](bool ok) {
        // A page that brings nothing (documents deleted meanwhile) ends it.
        if (!ok || m_financial.value(QLatin1String("invoices")).toArray().size() == before)
            done(ok);
        else
            loadAllInvoices(done);
    });
}

bool ReportsDashboard::datesMissing()
{
    if (!m_start.isEmpty() && !m_end.isEmpty())
        return false;
    // The message is written here, so callers only have to stop.
    setMessage(QStringLiteral("Select a start date and end date."));
    return true;
}

void ReportsDashboard::runFinancial()
{
    // No request follows, so a waiting download is settled now; otherwise its button would stay at
    // "Preparing...".
    if (datesMissing()) {
        settleDownload();
        return;
    }
    setMessage(QString());
    setLoading(true);
    // The dues cards load on their own and are given no dates.
    m_dues->load();
    m_invoices->showLoading();
    m_expenses->showLoading();
    m_reportRound.run(
        this, reports::financialReport(m_start, m_end, 0, m_invoicePage),
        [this](const QJsonObject& answer) {
            m_financial = answer;
            m_financialStale = false;
            m_reportError.clear();
            setLoading(false);
            showFinancial();
            // Last, since it may open the save dialog; by then the screen already shows the new
            // report.
            settleDownload();
        },
        [this](const ApiError& error) {
            // Sets m_reportError before the redraw, which needs it to tell a failed report from an
            // empty one.
            reportFailed(m_financial, m_financialStale, error);
            setLoading(false);
            showFinancial();
            settleDownload();
        });
}

void ReportsDashboard::runLedger()
{
    if (datesMissing()) {
        settleDownload();
        return;
    }
    if (m_customerId.isEmpty()) {
        // An earlier request may still be under way, and its answer would belong to no chosen
        // customer.
        m_reportRound.cancel();
        m_ledger = {};
        m_ledgerStale = false;
        setLoading(false);
        showLedger();
        // A hint on what to do next, so it is shown as information and not as an error.
        setMessage(QStringLiteral("Select a customer account."), false);
        settleDownload();
        return;
    }
    setMessage(QString());
    setLoading(true);
    m_ledgerPanel->showLoading();
    m_reportRound.run(
        this, reports::ledgerReport(m_customerId, m_start, m_end),
        [this](const QJsonObject& answer) {
            m_ledger = answer;
            m_ledgerStale = false;
            m_reportError.clear();
            // Must come before showLedger, which leaves the rows alone while a ledger is loading.
            setLoading(false);
            showLedger();
            settleDownload();
        },
        [this](const ApiError& error) {
            reportFailed(m_ledger, m_ledgerStale, error);
            setLoading(false);
            showLedger();
            settleDownload();
        });
}

void ReportsDashboard::reportFailed(QJsonObject& report, bool& stale, const ApiError& error)
{
    // No status or a 5xx keeps the held figures; a 400 or 404 drops them. With nothing held,
    // either kind of failure ends in the second branch.
    const bool unreached = error.status() == 0 || error.status() >= 500;
    if (unreached && !report.isEmpty()) {
        stale = true;
        setMessage(sentence(error.message()) + QStringLiteral(" The figures below are from the last report that loaded."));
    } else {
        report = {};
        stale = false;
        setMessage(error.message());
    }
    // Kept in both cases: the show methods use it to put "–" for figures, and settleDownload to
    // say why there is no PDF.
    m_reportError = error.message();
}

void ReportsDashboard::loadCustomers(std::function<void(bool ok)> done)
{
    const customers::ListQuery query{1, kCustomerListSize, QString(), QStringLiteral("customer")};
    m_customerRound.run(
        this, customers::listCustomers(query),
        [this, done](const QJsonObject& answer) {
            m_customers = answer.value(QLatin1String("customers")).toArray();
            // Only fills an empty choice, so a customer picked earlier survives a reload of the
            // list.
            if (m_customerId.isEmpty() && !m_customers.isEmpty())
                m_customerId = text(m_customers.first().toObject(), "id");
            showCustomers();
            // The ledger heading takes the customer's name from this list.
            showLedger();
            if (done)
                done(true);
        },
        [this, done](const ApiError& error) {
            // The list stays as it was. If it is still empty, the next switch to the ledger asks
            // for it again.
            setMessage(error.message());
            if (done)
                done(false);
        });
}

void ReportsDashboard::chooseCustomer(int index)
{
    const QString id = m_customerChoice->itemData(index).toString();
    // The "Select customer" entry carries an empty id, and an index of -1 gives one as well.
    if (id.isEmpty())
        return;
    m_customerId = id;
    // Puts the new name in the heading at once, ahead of the answer.
    showLedger();
    runLedger();
}

void ReportsDashboard::downloadPdf()
{
    // One download at a time, and none while a request runs, since its answer would change the
    // report.
    if (m_preparing || m_loading || m_kind != Kind::Financial)
        return;
    // The report first, the question where to save only once there is something to save.
    if (!m_financial.isEmpty() && !m_financialStale) {
        if (!reports::invoicesMissing(m_financial)) {
            chooseAndSave();
            return;
        }
        m_preparing = true;
        m_downloadWaiting = true;
        setMessage(QString());
        // Loading does not change here; the call redraws the buttons, which read m_preparing.
        setLoading(m_loading);
        // The result is not needed, as settleDownload looks at the report itself.
        loadAllInvoices([this](bool) { settleDownload(); });
        return;
    }
    m_preparing = true;
    m_downloadWaiting = true;
    setMessage(QString());
    setLoading(m_loading);
    // Every way out of runFinancial settles the download: missing dates, an answer and a failure.
    runFinancial(); // settleDownload follows its answer
}

void ReportsDashboard::settleDownload()
{
    // Reports run without a download end here. Clearing the flag in the same step keeps a later
    // answer from opening the dialog again.
    if (!std::exchange(m_downloadWaiting, false))
        return;
    m_preparing = false;
    setLoading(m_loading);
    // Tested again, because paging can end early and a run can fail. When a further page failed,
    // m_reportError is empty and the message of loadMoreInvoices stays.
    if (!m_financial.isEmpty() && !m_financialStale && !reports::invoicesMissing(m_financial))
        chooseAndSave();
    else if (!m_reportError.isEmpty())
        setMessage(QStringLiteral("No PDF was made: the report could not be loaded. ") + sentence(m_reportError));
    // else the dates are missing, and the message says so
}

void ReportsDashboard::chooseAndSave()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a chooser the path is empty, which counts as cancelled: no file and no message.
    const QString path = m_chooseSave ? m_chooseSave(this, QDir(folder).filePath(reports::downloadName(m_start, m_end))) : QString();
    if (!path.isEmpty())
        saveDownload(path);
}

void ReportsDashboard::saveDownload(const QString& path)
{
    try {
        const QByteArray pdf = renderFinancialReportPdf(m_financial, reportTitle(), QDate::currentDate());
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves
        // an existing file at that path untouched.
        QSaveFile file(path);
        // A short write counts as a failure. The error thrown here and those of the rendering end
        // in the same handler, which shows their text.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
            throw PdfRenderError(QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()).toStdString());
        m_message->showSuccess(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)));
    } catch (const std::exception& error) {
        setMessage(QString::fromStdString(error.what()));
    }
}

void ReportsDashboard::setLoading(bool loading)
{
    // Both buttons follow from m_loading and m_preparing, so m_preparing has to be set before this
    // is called.
    m_loading = loading;
    m_apply->setText(loading ? QStringLiteral("Loading...") : QStringLiteral("Apply"));
    m_apply->setEnabled(!loading);
    m_download->setText(m_preparing ? QStringLiteral("Preparing...") : QStringLiteral("Download PDF"));
    m_download->setEnabled(!m_preparing && !loading);
}

void ReportsDashboard::setMessage(const QString& text, bool error)
{
    if (text.isEmpty())
        m_message->clear();
    else if (error)
        m_message->showError(text);
    else
        m_message->showInfo(text);
}

void ReportsDashboard::showDates()
{
    // setDate and setCurrentIndex send the same change signals as a user's edit; the flag is up
    // meanwhile to tell them apart.
    m_showingDates = true;
    const bool custom = m_period == QLatin1String("custom");
    for (auto [field, iso] : {std::pair{m_startField, m_start}, std::pair{m_endField, m_end}}) {
        const QDate date = QDate::fromString(iso, Qt::ISODate);
        // An empty or unreadable date shows as the field's minimum, while m_start and m_end keep
        // their text.
        field->setDate(date.isValid() ? date : field->minimumDate());
        // A preset fixes its dates; only "custom" lets them be edited.
        field->setReadOnly(!custom);
        setStyleProperty(field, "locked", !custom);
    }
    // A period not in the list gives -1, which leaves the box without a selection.
    m_periodChoice->setCurrentIndex(m_periodChoice->findData(m_period));
    m_showingDates = false;
}

void ReportsDashboard::showKind()
{
    const bool financial = m_kind == Kind::Financial;
    setStyleProperty(m_financialTab, "active", financial);
    setStyleProperty(m_ledgerTab, "active", !financial);
    m_download->setVisible(financial);
    m_customerField->setVisible(!financial);
    // Page 0 of the stack has to be the financial report and page 1 the ledger.
    m_bodies->setCurrentIndex(financial ? 0 : 1);
}

void ReportsDashboard::showCustomers()
{
    // Clearing and refilling moves the current index, which must not pass for a choice of
    // customer.
    const QSignalBlocker blocker(m_customerChoice);
    m_customerChoice->clear();
    m_customerChoice->addItem(QStringLiteral("Select customer"), QString());
    // The first entry is only a prompt, so it is disabled and cannot be picked from the list.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_customerChoice->model()))
        model->item(0)->setEnabled(false);
    for (const QJsonValue& v : std::as_const(m_customers)) {
        const QJsonObject c = v.toObject();
        m_customerChoice->addItem(text(c, "fullName"), text(c, "id"));
    }
    // A customer not among those listed gives -1, which becomes 0, the prompt.
    m_customerChoice->setCurrentIndex(std::max(0, m_customerChoice->findData(m_customerId)));
}

void ReportsDashboard::showFinancial()
{
    // No answer after a failure is no business: the figures read "–", never ₹0.00.
    const bool unknown = m_financial.isEmpty() && !m_reportError.isEmpty();
    const QJsonObject summary = m_financial.value(QLatin1String("summary")).toObject();
    const auto amount = [&](const char* key) { return unknown ? QStringLiteral("–") : formatRupees(summary.value(QLatin1String(key))); };
    m_financialCards[0]->setValue(amount("salesTotal"));
    m_financialCards[0]->setHint(unknown ? QString() : QStringLiteral("+ %1 GST").arg(amount("gstCollected")));
    m_financialCards[1]->setValue(amount("expenseTotal"));
    m_financialCards[2]->setValue(amount("netAmount"));
    m_financialCards[3]->setValue(unknown ? QStringLiteral("–") : reports::entriesText(summary));
    for (MetricCard* card : std::as_const(m_financialCards))
        reports::setFaded(card, m_financialStale);
    // The invoices may be one page of many, so their count comes from the summary, or from the
    // rows when it has none. Expenses pass -1 and are counted by their rows.
    for (ReportPanel* panel : {m_invoices, m_expenses}) {
        if (unknown)
            panel->showFailed();
        else
            panel->showRows(m_financial.value(QLatin1String(panel == m_invoices ? "invoices" : "expenses")).toArray(),
                            panel == m_invoices ? summary.value(QLatin1String("invoiceCount")).toInteger(-1) : -1);
        panel->setStale(m_financialStale);
    }
    // Offered only for a current report; loadMoreInvoices turns a stale one down.
    m_moreInvoices->setVisible(!unknown && !m_financialStale && reports::invoicesMissing(m_financial));
    m_moreInvoices->setEnabled(!m_loading);
}

void ReportsDashboard::showLedger()
{
    // The kind is tested too, because m_reportError may belong to the financial report.
    const bool unknown = m_ledger.isEmpty() && !m_reportError.isEmpty() && m_kind == Kind::Ledger;
    const QJsonObject summary = m_ledger.value(QLatin1String("summary")).toObject();
    // In the order of the ledger cards, which are filled by the same index.
    const char* keys[] = {"openingBalance", "debitTotal", "creditTotal", "closingBalance"};
    for (int i = 0; i < 4; ++i) {
        m_ledgerCards[i]->setValue(unknown ? QStringLiteral("–") : formatRupees(summary.value(QLatin1String(keys[i]))));
        reports::setFaded(m_ledgerCards[i], m_ledgerStale);
    }
    m_ledgerPanel->setHeading(reports::ledgerHeading(m_customers, m_customerId));
    // The customer list can arrive while a ledger is loading and call this method; the loading
    // line then stays until the ledger's own answer.
    if (!(m_loading && m_kind == Kind::Ledger)) {
        if (unknown)
            m_ledgerPanel->showFailed();
        else
            m_ledgerPanel->showRows(m_ledger.value(QLatin1String("entries")).toArray());
    }
    m_ledgerPanel->setStale(m_ledgerStale);
}

} // namespace qv
