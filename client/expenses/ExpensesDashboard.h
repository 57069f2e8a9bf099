/*
 * Declares the expenses screen as a ListScreen that supplies its own hooks for loading, showing
 * rows and counts, and running row actions. The slots open the drawer for a new or existing entry,
 * save the form and ask before a delete, while the accessors hand out the widgets the screen
 * keeps.
 */
#pragma once
#include "service/ExpensesApi.h"
#include "shell/ListScreen.h"

class QLabel;
class QPushButton;

namespace qv {

class ExpenseForm;
class MessageLine;
class MetricCard;
class SideDrawer;

// The business's day-to-day spending: eight entries to a page with a search, the total of every
// matching entry and today's amount on the page, a drawer to add or edit one, delete with a question.
class ExpensesDashboard : public ListScreen {
    Q_OBJECT
public:
    static constexpr int kPageSize = 8;

    // The values are column positions and must follow the order of the list given to setColumns in
    // buildTable.
    enum Column { DateColumn, CategoryColumn, VendorColumn, ModeColumn, AmountColumn, ActionsColumn };

    explicit ExpensesDashboard(const ViewContext& context, QWidget* parent = nullptr);

    // Built from the loaded page, so it holds that page's entries alone.
    QList<expenses::Expense> rows() const;
    double totalAmount() const;
    QString errorText() const override;

    QPushButton* addButton() const { return m_add; }
    QPushButton* entriesTab() const { return m_tab; }
    MetricCard* totalCard() const { return m_totalCard; }
    MetricCard* todayCard() const { return m_todayCard; }
    MetricCard* entriesCard() const { return m_entriesCard; }
    QLabel* footerLabel() const { return m_footer; }
    SideDrawer* drawer() const { return m_drawer; }
    ExpenseForm* form() const { return m_form; }

public Q_SLOTS:
    void openNew();
    void openEdit(int row);
    void save();
    void askDelete(int row);

protected:
    void setErrorText(const QString& text) override;
    void setSaving(bool saving) override;
    void loadStarting() override;
    void showRows() override;
    void showCounts() override;
    void runAction(const QString& key, int row) override;
    // Activating a row does the same as its Edit action.
    void rowActivated(int row) override { openEdit(row); }

private:
    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildTable(QWidget* page);
    void buildDrawer();

    // These pointers stay null until the constructor has run buildPage and buildDrawer. The hooks
    // use them unchecked, so none may run earlier.
    QPushButton* m_tab = nullptr;
    QPushButton* m_add = nullptr;
    MetricCard* m_totalCard = nullptr;
    MetricCard* m_todayCard = nullptr;
    MetricCard* m_entriesCard = nullptr;
    MessageLine* m_error = nullptr;
    QLabel* m_footer = nullptr;
    SideDrawer* m_drawer = nullptr;
    ExpenseForm* m_form = nullptr;
};

} // namespace qv
