#pragma once
#include "service/PurchasesApi.h"
#include "shell/ListScreen.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace qv {

class EditorDrawer;
class MetricCard;
class PurchaseForm;
class RecordTable;

// Bills received from suppliers: the latest purchases with what is still due on each, the dues
// per supplier, and a drawer to record a new purchase or correct one (the service moves the stock
// by the difference); a purchase entered by mistake can be deleted, which takes its stock back.
class PurchasesDashboard : public ListScreen {
    Q_OBJECT
public:
    enum PurchaseColumn { DateColumn, SupplierColumn, ItemsColumn, TotalColumn, DueColumn, ActionsColumn };
    // Column positions in the dues table, in the order buildDues sets them.
    enum DueColumns { DueSupplierColumn, DueAmountColumn };

    explicit PurchasesDashboard(const ViewContext& context, QWidget* parent = nullptr);

    QList<purchases::Purchase> purchases() const;
    QString errorText() const override { return m_errorText; }
    QString successText() const { return m_successText; }

    QPushButton* addButton() const { return m_add; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* successLabel() const { return m_success; }
    MetricCard* countCard() const { return m_countCard; }
    MetricCard* duesCard() const { return m_duesCard; }
    RecordTable* purchasesTable() const { return table(); }
    RecordTable* duesTable() const { return m_dues; }
    EditorDrawer* drawer() const { return m_drawer; }
    PurchaseForm* form() const { return m_form; }

public Q_SLOTS:
    void openNew();
    void openEdit(int row);
    void askDelete(int row);
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setErrorText(const QString& text) override;
    void loadStarting() override;
    void showRows() override;
    void runAction(const QString& key, int row) override;

private:
    static constexpr int kSideBySideWidth = 1200; // page width from which the lists sit side by side

    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildRecent(QWidget* page);
    QWidget* buildDues(QWidget* page);
    void buildDrawer();
    void openDrawer(const QString& title, const QString& saveText);
    void showMessages();
    void formEdited();

    QString m_errorText;
    bool m_errorFromForm = false; // a check of the form, not the service's answer: it follows the form
    QString m_successText;

    QBoxLayout* m_lists = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_success = nullptr;
    MetricCard* m_countCard = nullptr;
    MetricCard* m_duesCard = nullptr;
    RecordTable* m_dues = nullptr;
    EditorDrawer* m_drawer = nullptr;
    PurchaseForm* m_form = nullptr;
};

} // namespace qv
