#pragma once
#include "common/Pager.h"
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ExpenseForm;
class MessageLine;
class MetricCard;
class RecordTable;
class SideDrawer;

// The business's day-to-day spending: eight entries to a page with a search, the total of every
// matching entry and today's amount on the page, a drawer to add or edit one, delete with a question.
class ExpensesDashboard : public WorkspaceView {
    Q_OBJECT
public:
    static constexpr int kPageSize = 8;

    enum Column { DateColumn, CategoryColumn, VendorColumn, ModeColumn, AmountColumn, ActionsColumn };

    explicit ExpensesDashboard(const ViewContext& context, QWidget* parent = nullptr);

    const QJsonArray& rows() const { return m_rows; }
    int page() const { return m_page; }
    int total() const { return m_total; }
    int totalPages() const { return m_totalPages; }
    double totalAmount() const { return m_totalAmount; }
    bool isLoading() const { return m_loading; }
    std::optional<qint64> editingId() const { return m_editing; }
    std::optional<qint64> deletingId() const { return m_deleting; }
    QString errorText() const;

    QLineEdit* searchField() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* entriesTab() const { return m_tab; }
    MetricCard* totalCard() const { return m_totalCard; }
    MetricCard* todayCard() const { return m_todayCard; }
    MetricCard* entriesCard() const { return m_entriesCard; }
    RecordTable* table() const { return m_table; }
    QLabel* footerLabel() const { return m_footer; }
    QLabel* pagerLabel() const { return m_pager->label(); }
    QPushButton* previousButton() const { return m_pager->previousButton(); }
    QPushButton* nextButton() const { return m_pager->nextButton(); }
    SideDrawer* drawer() const { return m_drawer; }
    ExpenseForm* form() const { return m_form; }

public Q_SLOTS:
    void load();
    void openNew();
    void openEdit(int row);
    void save();
    void askDelete(int row);
    void goToPage(int page);

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildTools(QWidget* page);
    QWidget* buildTable(QWidget* page);
    QWidget* buildFooter(QWidget* page);
    void buildDrawer();
    void showCounts();
    void setErrorText(const QString& text);
    void remove(const QJsonObject& expense);

    QString m_searchText;
    int m_page = 1;
    int m_total = 0;
    int m_totalPages = 1;
    double m_totalAmount = 0;
    QJsonArray m_rows;
    bool m_loading = false;
    bool m_loadFailed = false;
    std::optional<qint64> m_editing;
    std::optional<qint64> m_deleting;
    api::LatestAnswer m_latest;

    QPushButton* m_tab = nullptr;
    QPushButton* m_add = nullptr;
    MetricCard* m_totalCard = nullptr;
    MetricCard* m_todayCard = nullptr;
    MetricCard* m_entriesCard = nullptr;
    QLineEdit* m_search = nullptr;
    MessageLine* m_error = nullptr;
    RecordTable* m_table = nullptr;
    QLabel* m_footer = nullptr;
    Pager* m_pager = nullptr;
    SideDrawer* m_drawer = nullptr;
    ExpenseForm* m_form = nullptr;
};

} // namespace qv
