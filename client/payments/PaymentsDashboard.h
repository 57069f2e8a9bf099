/*
 * Declares the payments page, whose private members hold both the request (direction, search text,
 * page) and the last answer (rows, summary, totals). The slots change the request and then call
 * load(), which fills the answer. The getters hand out this state and the page's widgets without
 * changing anything.
 */
#pragma once
#include "common/Pager.h"
#include "service/Request.h"
#include "shell/ScreenRegistry.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qv {

class DuesCards;
class MessageLine;
class MetricCard;
class PartyDues;
class PaymentDrawer;
class ReceivablesView;
class RecordTable;

// Money in and out: the payments recorded (newest first, a page at a time, searched, by direction)
// with the drawer that receives or makes one against open bills, and the receivables and payables
// of the parties; the totals received and paid and what is still to collect and to pay on top.
class PaymentsDashboard : public WorkspaceView {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // The values serve as index of the stacked page and of the view tab, so their order must match
    // both.
    enum class View { Payments, Receivables, Payables };
    // The values are the table's column numbers, in the order setupColumns() lists the columns.
    enum Column { DateColumn, PartyColumn, BillsColumn, ModeColumn, AmountColumn, ActionsColumn };

    PaymentsDashboard(const ViewContext& context, QWidget* parent = nullptr);

    View view() const { return m_view; }
    const QJsonArray& rows() const { return m_rows; }
    int total() const { return m_total; }
    QString direction() const { return m_direction; }
    bool isLoading() const { return m_loading; }
    QString errorText() const;

    QList<QPushButton*> viewTabs() const { return m_viewTabs; }
    QList<QPushButton*> directionTabs() const { return m_directionTabs; }
    QPushButton* receiveButton() const { return m_receive; }
    QPushButton* makeButton() const { return m_make; }
    QLineEdit* searchField() const { return m_search; }
    RecordTable* table() const { return m_table; }
    MetricCard* receivedCard() const { return m_receivedCard; }
    MetricCard* paidCard() const { return m_paidCard; }
    DuesCards* duesCards() const { return m_dues; }
    ReceivablesView* receivables() const { return m_receivables; }
    ReceivablesView* payables() const { return m_payables; }
    PaymentDrawer* paymentDrawer() const { return m_drawer; }
    PartyDues* partyDues() const { return m_partyDues; }
    QLabel* footerLabel() const { return m_footer; }

public Q_SLOTS:
    void load();
    void setView(View view);
    void setDirection(const QString& direction);
    // Counts from 1; a page out of range is moved to the nearest one there is.
    void goToPage(int page);
    // Takes a position in rows(); one outside it is ignored, as is any call while a deletion is
    // running.
    void askDelete(int row);

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildPayments(QWidget* page);
    void setupColumns();
    void showCounts();
    void refreshAll();
    // Deletes without asking; askDelete() puts the question first.
    void remove(const QJsonObject& payment);

    QString m_direction; // "", "in" or "out"
    QString m_searchText;
    View m_view = View::Payments;
    // Goes back to 1 whenever the search, the direction or the set of payments changes, except
    // after a deletion, which keeps the page or steps back one.
    int m_page = 1;
    int m_total = 0;
    // Never below 1, even with no payments.
    int m_totalPages = 1;
    // The current page only, while m_total counts across all pages.
    QJsonArray m_rows;
    QJsonObject m_summary;
    bool m_loading = false;
    // Set by a failed load and cleared by the next one that succeeds; until then the totals show a
    // dash.
    bool m_loadFailed = false;
    // The id of the payment being deleted; empty when none is.
    std::optional<qint64> m_deleting;
    api::LatestAnswer m_latest;

    // In View order.
    QList<QPushButton*> m_viewTabs;
    // In the order all, received, paid.
    QList<QPushButton*> m_directionTabs;
    QPushButton* m_receive = nullptr;
    QPushButton* m_make = nullptr;
    MetricCard* m_receivedCard = nullptr;
    MetricCard* m_paidCard = nullptr;
    DuesCards* m_dues = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLineEdit* m_search = nullptr;
    MessageLine* m_error = nullptr;
    RecordTable* m_table = nullptr;
    QLabel* m_footer = nullptr;
    Pager* m_pager = nullptr;
    ReceivablesView* m_receivables = nullptr;
    ReceivablesView* m_payables = nullptr;
    PaymentDrawer* m_drawer = nullptr;
    PartyDues* m_partyDues = nullptr;
};

} // namespace qv
