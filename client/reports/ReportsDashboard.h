#pragma once
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace qv {

class DuesCards;
class MessageLine;
class MetricCard;
class ReportPanel;

// Two reports over a period that the service computes: the financial summary (sales against
// expenses, with the invoices and expenses of the period, downloadable as a PDF) and the ledger
// account of one customer. The screen picks the period and shows the answers; it adds up nothing.
class ReportsDashboard : public WorkspaceView {
    Q_OBJECT
public:
    enum class Kind { Financial, Ledger };
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;

    explicit ReportsDashboard(const ViewContext& context, QWidget* parent = nullptr);

    // The save dialog of "Download PDF"; an empty answer cancels.
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // How many invoices a request brings (the service's largest page unless set); the next report uses it.
    void setInvoicePageSize(int size) { m_invoicePage = size; }

    Kind kind() const { return m_kind; }
    QString period() const { return m_period; }
    QString startDate() const { return m_start; }
    QString endDate() const { return m_end; }
    QString customerId() const { return m_customerId; }
    const QJsonArray& customers() const { return m_customers; }
    const QJsonObject& financialReport() const { return m_financial; }
    const QJsonObject& ledgerReport() const { return m_ledger; }
    bool isLoading() const { return m_loading; }
    bool isPreparing() const { return m_preparing; }
    QString messageText() const;
    QString reportTitle() const;

    QPushButton* financialTab() const { return m_financialTab; }
    QPushButton* ledgerTab() const { return m_ledgerTab; }
    QPushButton* downloadButton() const { return m_download; }
    QWidget* customerField() const { return m_customerField; }
    QComboBox* customerChoice() const { return m_customerChoice; }
    QComboBox* periodChoice() const { return m_periodChoice; }
    QDateEdit* startField() const { return m_startField; }
    QDateEdit* endField() const { return m_endField; }
    QPushButton* applyButton() const { return m_apply; }
    QList<MetricCard*> financialCards() const { return m_financialCards; }
    DuesCards* duesCards() const { return m_dues; }
    QList<MetricCard*> ledgerCards() const { return m_ledgerCards; }
    ReportPanel* invoicesPanel() const { return m_invoices; }
    ReportPanel* expensesPanel() const { return m_expenses; }
    ReportPanel* ledgerPanel() const { return m_ledgerPanel; }
    QPushButton* moreInvoicesButton() const { return m_moreInvoices; }

public Q_SLOTS:
    void setKind(Kind kind);
    void setPeriod(const QString& period);
    // Runs the report of the current kind for the dates in the filter.
    void apply();
    void downloadPdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildFilters(QWidget* page);
    QWidget* buildFinancial(QWidget* page);
    QWidget* buildLedger(QWidget* page);
    QDateEdit* dateField(QWidget* parent);

    void loadCustomers(std::function<void(bool ok)> done = {});
    void showCustomers();
    void chooseCustomer(int index);
    void runFinancial();
    void runLedger();
    // Appends the next page of the period's invoices to the report held; `done(ok)` after.
    void loadMoreInvoices(std::function<void(bool ok)> done = {});
    // Pages until the report holds every invoice (the PDF lists them all).
    void loadAllInvoices(std::function<void(bool ok)> done);
    bool datesMissing();
    void setLoading(bool loading);
    void settleDownload();
    void chooseAndSave();
    void saveDownload(const QString& path);
    // A failure: a refused request clears the report it asked for; one that never reached the
    // service keeps the report held before, shown greyed.
    void reportFailed(QJsonObject& report, bool& stale, const ApiError& error);
    void showDates();
    void showKind();
    void showFinancial();
    void showLedger();
    void setMessage(const QString& text, bool error = true);

    Kind m_kind = Kind::Financial;
    QString m_period = QStringLiteral("monthly");
    QString m_start;
    QString m_end;
    QString m_customerId;
    QJsonArray m_customers;
    QJsonObject m_financial;
    QJsonObject m_ledger;
    int m_invoicePage = 0;
    bool m_loading = false;
    bool m_preparing = false;
    bool m_showingDates = false;
    bool m_financialStale = false; // the held report is older than a request that failed
    bool m_ledgerStale = false;
    QString m_reportError; // why the last report request failed; empty after a success
    // "Download PDF" waits for the report it asked for, and asks where to save only then.
    bool m_downloadWaiting = false;
    api::LatestAnswer m_reportRound;
    api::LatestAnswer m_customerRound;
    SaveChooser m_chooseSave;

    QPushButton* m_financialTab = nullptr;
    QPushButton* m_ledgerTab = nullptr;
    QPushButton* m_download = nullptr;
    QWidget* m_customerField = nullptr;
    QComboBox* m_customerChoice = nullptr;
    QComboBox* m_periodChoice = nullptr;
    QDateEdit* m_startField = nullptr;
    QDateEdit* m_endField = nullptr;
    QPushButton* m_apply = nullptr;
    MessageLine* m_message = nullptr;
    QStackedWidget* m_bodies = nullptr;
    QList<MetricCard*> m_financialCards;
    DuesCards* m_dues = nullptr;
    QList<MetricCard*> m_ledgerCards;
    ReportPanel* m_invoices = nullptr;
    QPushButton* m_moreInvoices = nullptr;
    ReportPanel* m_expenses = nullptr;
    ReportPanel* m_ledgerPanel = nullptr;
};

} // namespace qv
