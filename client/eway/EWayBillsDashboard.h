#pragma once
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class EWayCancelDialog;
class EWayForm;
class EWayPicker;
class GspConnectDialog;
class MessageLine;
class Pill;
class RecordTable;

// The saved invoices and barcode bills with the state of their e-way bills: the GSP connection, the
// picker of bills to start an e-way bill for, the form that prepares it and asks the service to
// generate it, and cancelling a generated one at the portal through the service. The register opens
// it on a bill through targetInvoiceNumber.
class EWayBillsDashboard : public WorkspaceView {
    Q_OBJECT
public:
    // Numbered from 0 in the order written, so InvoiceColumn is 0 and ActionsColumn is 6. A name
    // put in the middle shifts each one after it.
    enum Column { InvoiceColumn, EwayColumn, StatusColumn, CustomerColumn, TransportColumn, AmountColumn, ActionsColumn };

    explicit EWayBillsDashboard(const ViewContext& context, QWidget* parent = nullptr);

    const QJsonArray& rows() const { return m_rows; }
    // The newest this many invoices and barcode bills are listed: e-way bills are made for goods
    // on the move, not for bills of long ago.
    static constexpr int kRecentBills = 1000;
    QList<int> shownRows() const;
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    QString filter() const { return m_filter; }
    QString errorText() const;
    QString gspMessage() const { return m_gspMessage; }
    std::optional<QJsonObject> gspStatus() const { return m_gsp; }

    QList<QPushButton*> tabs() const { return m_tabs; }
    Pill* connectionPill() const { return m_pill; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* createButton() const { return m_create; }
    QLabel* gspMessageLabel() const { return m_gspLabel; }
    QLineEdit* searchField() const { return m_search; }
    RecordTable* table() const { return m_table; }
    QLabel* summaryLabel() const { return m_summary; }
    EWayPicker* picker() const { return m_picker; }
    EWayForm* form() const { return m_form; }
    GspConnectDialog* connectDialog() const { return m_dialog; }
    EWayCancelDialog* cancelDialog() const { return m_cancelDialog; }

public Q_SLOTS:
    void load();
    void loadGspStatus();
    void setFilter(const QString& filter);
    // Callable without an invoice number, in which case number arrives as an empty string.
    void openPicker(const QString& number = QString());
    void openForm(const QString& number);
    void generate();
    void askCancel(int row);
    void openConnect();

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildTable(QWidget* page);
    void buildOverlays();
    void showRows();
    void showGsp();
    void setGspMessage(const QString& text, bool failed = false);
    void showGspLabel();
    void setErrorText(const QString& text);
    void setBusy(bool busy);
    void applyTarget();
    void cancelBill(const QString& number, int reasonCode, const QString& remark);

    QJsonArray m_rows;
    bool m_loading = false;
    bool m_cut = false; // older bills than the newest kRecentBills of a kind were left out
    bool m_firstLoads = true;
    int m_pendingFirst = 2;
    bool m_busy = false;
    QString m_filter = QStringLiteral("all");
    QString m_lastTarget;
    std::optional<QJsonObject> m_gsp;
    bool m_gspLoading = false;
    QString m_gspMessage;
    bool m_gspFailed = false;
    api::LatestAnswer m_latest;

    QList<QPushButton*> m_tabs;
    Pill* m_pill = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_create = nullptr;
    QLabel* m_gspLabel = nullptr;
    QLineEdit* m_search = nullptr;
    MessageLine* m_error = nullptr;
    RecordTable* m_table = nullptr;
    QLabel* m_summary = nullptr;
    EWayPicker* m_picker = nullptr;
    EWayForm* m_form = nullptr;
    GspConnectDialog* m_dialog = nullptr;
    EWayCancelDialog* m_cancelDialog = nullptr;
};

} // namespace qv
