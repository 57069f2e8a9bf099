#pragma once
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>

#include <optional>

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
class PurchasesDashboard : public WorkspaceView {
    Q_OBJECT
public:
    enum PurchaseColumn { DateColumn, SupplierColumn, ItemsColumn, TotalColumn, DueColumn, ActionsColumn };
    enum DueColumns { DueSupplierColumn, DueAmountColumn };

    explicit PurchasesDashboard(const ViewContext& context, QWidget* parent = nullptr);

    const QJsonArray& purchases() const { return m_purchases; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    std::optional<qint64> editingId() const { return m_editing; }
    std::optional<qint64> deletingId() const { return m_deleting; }
    QString errorText() const { return m_errorText; }
    QString successText() const { return m_successText; }

    QPushButton* addButton() const { return m_add; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* successLabel() const { return m_success; }
    MetricCard* countCard() const { return m_countCard; }
    MetricCard* duesCard() const { return m_duesCard; }
    RecordTable* purchasesTable() const { return m_table; }
    RecordTable* duesTable() const { return m_dues; }
    EditorDrawer* drawer() const { return m_drawer; }
    PurchaseForm* form() const { return m_form; }

public Q_SLOTS:
    void load();
    void openNew();
    void openEdit(int row);
    void askDelete(int row);
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kSideBySideWidth = 1200; // page width from which the lists sit side by side

    QWidget* buildPage();
    QWidget* buildHeader(QWidget* page);
    QWidget* buildRecent(QWidget* page);
    QWidget* buildDues(QWidget* page);
    void buildDrawer();
    void showPurchases();
    void showMessages();
    void formEdited();
    void deletePurchase(const QJsonObject& purchase);

    QJsonArray m_purchases;
    bool m_loading = false;
    bool m_saving = false;
    QString m_errorText;
    bool m_errorFromForm = false; // a check of the form, not the service's answer: it follows the form
    std::optional<qint64> m_editing;
    std::optional<qint64> m_deleting;
    QString m_successText;
    api::LatestAnswer m_latest;

    QBoxLayout* m_lists = nullptr;
    QPushButton* m_add = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_success = nullptr;
    MetricCard* m_countCard = nullptr;
    MetricCard* m_duesCard = nullptr;
    RecordTable* m_table = nullptr;
    RecordTable* m_dues = nullptr;
    EditorDrawer* m_drawer = nullptr;
    PurchaseForm* m_form = nullptr;
};

} // namespace qv
