/*
 * Loads the GSTR-1 and GSTR-3B of one month or quarter, shows their figures, sections and
 * problems, and writes them out as JSON, a workbook or a zip pack. A change of period goes through
 * setPeriod() to reload(), which sends two requests counted down in m_loading; showAnswers() fills
 * the tables once the count is zero. The two stored answers are the shared state: the cards, the
 * section table and the exports all read them. setBusy() must follow each change of m_loading or
 * m_packing, because it alone enables the export buttons. Every export ends in save(), which asks
 * for a path and reports the result.
 */
#include "returns/GstReturnsDashboard.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "gst/Returns.h"
#include "gst/ReturnsSheets.h"
#include "pdf/DocumentPdf.h"
#include "pdf/ReturnsPdf.h"
#include "returns/ReturnsRules.h"
#include "returns/Workbook.h"
#include "service/ApiError.h"
#include "service/ReturnsApi.h"
#include "session/AuthStore.h"
#include "shell/Routing.h"
#include "shell/ScreenAccess.h"
#include "shell/ScreenRegistry.h"
#include "shell/WorkspaceShell.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QTableView>
#include <algorithm>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv {

GstReturnsDashboard::GstReturnsDashboard(const ViewContext& context, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    // The default chooser opens the system's save dialog. setSaveChooser() can replace it, and
    // save() knows nothing of the dialog beyond the path it returns.
    m_chooseSave = [](QWidget* p, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Save"), proposed, filter);
    };
    // Must come first: fillPeriods() and setPeriod() use the pickers, tables and buttons that
    // buildPage() creates.
    frame()->setContent(buildPage());
    fillPeriods();
    // The month just ended is the one usually filed.
    const QList<returns::PeriodChoice> months = returns::monthChoices(QDate::currentDate());
    // Falls back to the first entry when there is just one. With no entries the key is empty, and
    // reload() then sends nothing. Otherwise this call starts the first load.
    setPeriod(months.size() > 1 ? months.at(1).key : months.value(0).key);
}

QString GstReturnsDashboard::messageText() const { return m_message->text(); }

void GstReturnsDashboard::setQuarterly(bool quarterly)
{
    // Choosing the frequency already in force keeps the selected period and sends no new request.
    if (quarterly == m_quarterly)
        return;
    // Set before fillPeriods(), which reads it to decide between months and quarters.
    m_quarterly = quarterly;
    fillPeriods();
    const QDate today = QDate::currentDate();
    const QList<returns::PeriodChoice> choices = quarterly ? returns::quarterChoices(today) : returns::monthChoices(today);
    setPeriod(choices.size() > 1 ? choices.at(1).key : choices.value(0).key);
}

// Rebuilds the period list for the current m_quarterly and brings the frequency picker into line
// with it. Signals are blocked so that refilling does not announce a change of period. Clearing
// also drops an older period that setPeriod() may have added.
void GstReturnsDashboard::fillPeriods()
{
    const QSignalBlocker blocker(m_periodChoice);
    m_periodChoice->clear();
    const QDate today = QDate::currentDate();
    for (const returns::PeriodChoice& c : m_quarterly ? returns::quarterChoices(today) : returns::monthChoices(today))
        m_periodChoice->addItem(c.label, c.key);
    const QSignalBlocker frequency(m_frequency);
    // Relies on the order in buildFilters(): 0 is Monthly, 1 is Quarterly.
    m_frequency->setCurrentIndex(m_quarterly ? 1 : 0);
}

// The key itself decides the frequency: one containing "Q" is a quarter. Callers can therefore
// pass either kind without calling setQuarterly() first.
void GstReturnsDashboard::setPeriod(const QString& key)
{
    m_quarterly = key.contains(QLatin1Char('Q'));
    // Refills when the key is not listed or the frequency picker shows the other kind; choosing
    // another listed period of the same kind leaves the list alone.
    if (m_periodChoice->findData(key) < 0 || m_frequency->currentIndex() != (m_quarterly ? 1 : 0))
        fillPeriods();
    if (m_periodChoice->findData(key) < 0) {
        // An older period than the picker lists: shown as its own entry.
        if (const auto p = gst::returns::parsePeriod(key))
            m_periodChoice->addItem(p->label(), p->key());
    }
    {
        const QSignalBlocker blocker(m_periodChoice);
        m_periodChoice->setCurrentIndex(m_periodChoice->findData(key));
    }
    // Stored before reload(), which builds both requests from m_period.
    m_period = key;
    reload();
}

void GstReturnsDashboard::reload()
{
    if (m_period.isEmpty())
        return;
    m_message->clear();
    // The old answers are dropped at once, so neither the exports nor the section table can use
    // the previous period's figures during the load.
    m_gstr1 = {};
    m_gstr3b = {};
    // One for each request below; each success or failure takes one off.
    m_loading = 2;
    for (RecordTable* t : {m_problems, m_summary, m_sectionRows, m_gstr3bRows}) {
        t->setRecords({});
        t->setLoading(true, QStringLiteral("Loading..."));
    }
    setBusy();
    const auto failed = [this](const ApiError& error) {
        m_loading = std::max(0, m_loading - 1);
        m_message->showError(error.message());
        for (RecordTable* t : {m_problems, m_summary, m_sectionRows, m_gstr3bRows})
            t->setLoadFailed();
        setBusy();
    };
    m_gstr1Round.run(
        this, returns::gstr1(m_period),
        [this](const QJsonObject& answer) {
            m_gstr1 = answer;
            --m_loading;
            showAnswers();
        },
        failed);
    m_gstr3bRound.run(
        this, returns::gstr3b(m_period),
        [this](const QJsonObject& answer) {
            m_gstr3b = answer;
            --m_loading;
            showAnswers();
        },
        failed);
}

// Runs after each successful answer, but fills the tables only when no request is outstanding,
// since the list of problems draws on both returns.
void GstReturnsDashboard::showAnswers()
{
    setBusy();
    if (m_loading > 0)
        return;
    for (RecordTable* t : {m_problems, m_summary, m_sectionRows, m_gstr3bRows})
        t->setLoading(false);
    const QJsonArray problems = returns::allProblems(m_gstr1, m_gstr3b);
    m_problems->setRecords(problems);
    m_problemsCard->setTitle(problems.isEmpty() ? QStringLiteral("Checks before filing") : QStringLiteral("Checks before filing (%1)").arg(problems.size()));
    m_summary->setRecords(m_gstr1.value(QLatin1String("summary")).toArray());
    m_gstr3bRows->setRecords(m_gstr3b.value(QLatin1String("summary")).toArray());
    // Redraws the section that was open before, so the user's tab survives a change of period.
    showSection(m_section);
    showCards();
}

void GstReturnsDashboard::showCards()
{
    const QJsonObject totals = m_gstr1.value(QLatin1String("totals")).toObject();
    // The indexes follow the order in buildPage(): 0 taxable value, 1 input tax credit, 2
    // problems.
    m_cards[0]->setValue(formatRupees(totals.value(QLatin1String("taxable"))));
    m_cards[0]->setHint(QStringLiteral("Output tax ") + formatRupees(totals.value(QLatin1String("tax"))));
    const QJsonObject net = m_gstr3b.value(QLatin1String("itc_elg")).toObject().value(QLatin1String("itc_net")).toObject();
    // Adds the four tax heads of the net credit; an absent head counts as 0. For example, iamt
    // 100, camt 50, samt 50 and no csamt give 200.
    double credit = 0;
    for (const char* head : {"iamt", "camt", "samt", "csamt"})
        credit += net.value(QLatin1String(head)).toDouble();
    m_cards[1]->setValue(formatRupees(credit));
    m_cards[1]->setHint(QStringLiteral("From the period's purchases"));
    const qsizetype problems = returns::allProblems(m_gstr1, m_gstr3b).size();
    m_cards[2]->setValue(QString::number(problems));
    m_cards[2]->setTone(problems > 0 ? MetricCard::Tone::Red : MetricCard::Tone::Green);
    m_cards[2]->setHint(problems > 0 ? QStringLiteral("Fix before filing") : QStringLiteral("Ready to file"));
}

// Marks the matching tab and rebuilds the section table, columns included, because each sheet has
// its own headings. A name that matches no sheet is still remembered in m_section, but the table
// stays as it was.
void GstReturnsDashboard::showSection(const QString& sheetName)
{
    m_section = sheetName;
    const QList<gst::returns::Sheet> sheets = gst::returns::gstr1Sheets(m_gstr1);
    for (QPushButton* tab : std::as_const(m_sectionTabs))
        setStyleProperty(tab, "active", tab->property("sheet").toString() == sheetName);
    for (const gst::returns::Sheet& sheet : sheets) {
        if (sheet.name != sheetName)
            continue;
        QList<TableColumn> columns;
        for (int c = 0; c < sheet.headers.size(); ++c) {
            const QString heading = sheet.headers[c];
            // Skipping does not renumber: fields are named after the heading's original position.
            // If heading 1 is hidden, the visible fields run c0, c2, c3, and still match the
            // records' keys.
            if (returns::isHiddenColumn(heading))
                continue;
            TableColumn col{returns::shortHeading(heading), QStringLiteral("c%1").arg(c), {}, Qt::AlignLeft | Qt::AlignVCenter, returns::columnWidth(heading)};
            const QString field = col.field;
            // The first row decides whether a column is numeric and so right-aligned. With no
            // rows, the columns stay left-aligned.
            if (!sheet.rows.isEmpty() && sheet.rows.first().value(c).isDouble()) {
                col.align = Qt::AlignRight | Qt::AlignVCenter;
                if (returns::isMoneyColumn(heading))
                    col.value = [field](const QJsonObject& r, int role) -> QVariant {
                        return role == Qt::DisplayRole ? QVariant(formatAmount(r.value(field))) : QVariant();
                    };
            }
            columns << col;
        }
        // GSTR-1 may already be here while GSTR-3B is still on its way; until both are done the
        // table gets headings but no rows.
        const QJsonArray records = m_loading > 0 ? QJsonArray() : returns::sheetRecords(sheet);
        // Columns as wide as their widest text (headings are short); the last column takes what is
        // left, so the table spans its card.
        const QFontMetrics metrics(m_sectionRows->view()->font());
        for (TableColumn& col : columns) {
            int wanted = metrics.horizontalAdvance(col.title) + 28;
            for (const QJsonValue& v : records) {
                const QJsonObject r = v.toObject();
                // Measures the text as it will be painted: a formatted amount can be wider than
                // the bare number. A 60-pixel title and a widest cell of 100 pixels give a width
                // of 128.
                const QString shown = col.value ? col.value(r, Qt::DisplayRole).toString() : toText(r.value(col.field));
                wanted = std::max(wanted, metrics.horizontalAdvance(shown) + 28);
            }
            col.width = wanted;
        }
        // The check is needed because last() must not be called on an empty list.
        if (!columns.isEmpty())
            columns.last().width = 0;
        m_sectionRows->setColumns(columns);
        m_sectionRows->setEmptyText(QStringLiteral("Nothing in this section for %1.").arg(m_periodChoice->currentText()));
        m_sectionRows->setRecords(records);
    }
}

void GstReturnsDashboard::setBusy()
{
    // A zero count is not enough, since a failed request also counts down. Its answer stays empty,
    // and that keeps the exports disabled.
    const bool ready = m_loading == 0 && !m_gstr1.isEmpty() && !m_gstr3b.isEmpty();
    m_exportJson->setEnabled(ready);
    m_exportExcel->setEnabled(ready);
    m_pack->setEnabled(ready && !m_packing);
    m_pack->setText(m_packing ? QStringLiteral("Preparing...") : QStringLiteral("Accountant pack"));
}

// The export slots are public and can be called without their buttons, so they test the same
// condition again for themselves.
bool GstReturnsDashboard::readyToExport() { return m_loading == 0 && !m_gstr1.isEmpty() && !m_gstr3b.isEmpty(); }

bool GstReturnsDashboard::save(const QString& fileName, const QString& filter, const QByteArray& bytes)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString path = m_chooseSave ? m_chooseSave(this, QDir(folder).filePath(fileName), filter) : QString();
    // An empty path means the user cancelled, or that no chooser is set; nothing is written and no
    // message is shown.
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    // Tested from left to right: with empty bytes the file is never opened. The message then needs
    // its own reason, as the file has no error to report.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_message->showError(QStringLiteral("Could not write %1: %2")
                                 .arg(QDir::toNativeSeparators(path), bytes.isEmpty() ? QStringLiteral("the file could not be made") : file.errorString()));
        return false;
    }
    // Problems do not stop the saving; they only change the message that follows it.
    const qsizetype problems = returns::allProblems(m_gstr1, m_gstr3b).size();
    const QString saved = QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path));
    if (problems > 0)
        m_message->showInfo(saved + QStringLiteral(". Fix the %1 problem(s) listed below before you file.").arg(problems));
    else
        m_message->showSuccess(saved);
    return true;
}

void GstReturnsDashboard::exportJson()
{
    if (!readyToExport())
        return;
    save(gst::returns::gstr1FileName(m_gstr1), QStringLiteral("JSON files (*.json)"),
         QJsonDocument(gst::returns::portalFile(m_gstr1)).toJson(QJsonDocument::Compact));
}

void GstReturnsDashboard::exportExcel()
{
    if (!readyToExport())
        return;
    save(returns::workbookFileName(m_gstr1), QStringLiteral("Excel workbooks (*.xlsx)"), workbook::xlsx(gst::returns::gstr1Sheets(m_gstr1)));
}

void GstReturnsDashboard::exportPack()
{
    if (!readyToExport() || m_packing)
        return;
    m_packing = true;
    setBusy();
    // Copies for the pack, because the user may change the period while the sales register is
    // being fetched. The pack then still holds one period throughout.
    const QJsonObject g1 = m_gstr1;
    const QJsonObject g3 = m_gstr3b;
    const QString period = m_period;
    const QString label = m_periodChoice->currentText();
    // Passing this as the context runs the continuation in this object's thread, and drops it if
    // the screen is destroyed first.
    returns::salesRegister(period)
        .then(this,
              [this, g1, g3, period, label](const QJsonObject& answer) {
                  // Cleared before the files are built, so an exception below cannot leave the
                  // button stuck on "Preparing...".
                  m_packing = false;
                  setBusy();
                  try {
                      const QString business = access::businessName(auth() ? auth()->user() : QJsonObject());
                      const QByteArray pdf = renderReturnsPdf(g1, g3, business, label, QDate::currentDate());
                      const QByteArray pack = zip::archive(returns::packEntries(g1, g3, workbook::xlsx(gst::returns::gstr1Sheets(g1)), pdf,
                                                                                answer.value(QLatin1String("rows")).toArray(), period));
                      save(returns::packFileName(g1), QStringLiteral("Zip archives (*.zip)"), pack);
                  } catch (const std::exception& error) {
                      // Errors from building the files end here; the onFailed handler below takes
                      // ApiError from the request.
                      m_message->showError(QString::fromStdString(error.what()));
                  }
              })
        .onFailed(this, [this](const ApiError& error) {
            m_packing = false;
            setBusy();
            m_message->showError(error.message());
        });
}

void GstReturnsDashboard::openProblem(int row)
{
    const QJsonObject p = m_problems->model()->record(row);
    const QStringList allowed = routing::allowedScreens(auth() ? auth()->user() : QJsonObject());
    QString key;
    QJsonObject options;
    // purchaseId is tested first, so a purchase that also has a number opens the purchases screen
    // and not a sales register. A row with neither is about the business itself.
    if (p.contains(QLatin1String("purchaseId"))) {
        key = QStringLiteral("purchases");
    } else if (const QString number = p.value(QLatin1String("number")).toString(); !number.isEmpty()) {
        key = returns::registerScreenFor(p.value(QLatin1String("documentType")).toString());
        options.insert(QStringLiteral("invoiceNumber"), number);
    } else {
        key = QStringLiteral("company"); // the business's own details
    }
    // Checked before navigating, so the user gets an explanation here instead of being sent to a
    // screen the account cannot see. The message uses the screen's label, or the bare key if it
    // has none.
    if (!access::isScreenVisible(key, allowed)) {
        m_message->showError(QStringLiteral("This account cannot open %1; ask your administrator.").arg(screens::route(key).label.isEmpty() ? key : screens::route(key).label));
        return;
    }
    Q_EMIT navigate(key, options);
}

} // namespace qv
