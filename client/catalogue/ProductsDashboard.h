#pragma once
#include "catalogue/BarcodeLabel.h"
#include "catalogue/ItemImport.h"
#include "catalogue/MastersModal.h"
#include "service/ItemsApi.h"
#include "service/Request.h"
#include "shell/ListScreen.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class MetricCard;
class ProductForm;
class SideDrawer;

// The products and services of the business, four to a page with a search line, in two views of
// the same screen: the catalogue ("products": create, edit, clone, delete, labels, master lists) and
// the stock view ("inventory": stock figures, stock in and out one item or all visible items, a
// category filter). Both import items from CSV or workbooks and export them as CSV.
class ProductsDashboard : public ListScreen {
    Q_OBJECT
public:
    static constexpr int kPageSize = 4;
    static constexpr int kExportPageSize = 50;
    enum class View { Catalogue, Stock };
    enum CatalogueColumn { ItemColumn, QuantityColumn, SellingColumn, PurchaseColumn, ActionsColumn };
    enum StockColumn { StockItemColumn, StockQuantityColumn, StatusColumn, StockPurchaseColumn, StockSellingColumn, UpdatedColumn, StockActionsColumn };

    // The answer to a quantity prompt (none: cancelled).
    using Prompt = std::function<std::optional<QString>(QWidget* parent, const QString& text, const QString& defaultAnswer)>;

    explicit ProductsDashboard(const ViewContext& context, QWidget* parent = nullptr);
    ~ProductsDashboard() override;

    void setPrompt(Prompt prompt);

    View view() const { return m_view; }
    QList<items::Item> rows() const;
    // The rows shown: in the stock view those of the chosen category.
    QList<items::Item> visibleRows() const;
    bool isBusy() const { return m_busy; }
    QString categoryFilter() const { return m_categoryFilter; }
    const QStringList& categoryNames() const { return m_categoryNames; }
    const QStringList& brandNames() const { return m_brandNames; }
    QString listNote() const; // "Loading items...", "No items found yet." or empty

    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> tabs() const { return m_tabs; }
    QComboBox* categoryBox() const { return m_categoryBox; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* bulkInButton() const { return m_bulkIn; }
    QPushButton* bulkOutButton() const { return m_bulkOut; }
    QList<MetricCard*> figureCards() const { return m_figures; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* menuEditButton() const { return m_menuEdit; }
    QPushButton* menuBarcodeButton() const { return m_menuBarcode; }
    QPushButton* menuDeleteButton() const { return m_menuDelete; }
    SideDrawer* drawer() const { return m_drawer; }
    ProductForm* form() const { return m_form; }
    BarcodeLabel* labelDialog() const { return m_label; }
    MastersModal* mastersDialog() const { return m_masters; }

public Q_SLOTS:
    void loadNames();
    void openNew();
    void openEdit(qint64 id);
    void openClone(qint64 id);
    void save();
    void askDelete(qint64 id);
    void openBarcode(qint64 id);
    void openMasters(const QString& resource, const QString& title);
    void stockChange(qint64 id, bool stockIn);
    void bulkStock(bool stockIn);
    void setCategoryFilter(const QString& category);
    void exportCsv();

protected:
    void setSaving(bool saving) override;
    void loadStarting() override;
    void showRows() override;
    void showCounts() override;
    void runAction(const QString& key, int row) override;
    void importFrom(const QString& path, bool skipImported) override;

private:
    // Layout (ProductsDashboard.cpp)
    QWidget* buildPage();
    QWidget* buildTabs(QWidget* page);
    QWidget* buildStockHead(QWidget* page);
    QWidget* buildTools(QWidget* page);
    QWidget* buildListCard(QWidget* page);
    void buildDrawer();
    void buildMenu();
    void applyScreenKey();
    // The table and what it shows (ProductsView.cpp)
    void setColumns();
    QString loadingText() const;
    void selectTab(int index);
    void showFigures();
    void showCategories();
    void setBusy(bool busy);
    std::optional<items::Item> rowById(qint64 id) const;
    // Items (ProductActions.cpp)
    void readWholeItem(qint64 id, std::function<void(const items::Item&)> then);
    void addMissingName(const QString& list, const QString& typed, const QStringList& known);
    void saveBarcode(const items::Item& item, const QString& code);
    // Stock (StockActions.cpp)
    std::optional<double> askQuantity(const QString& text);
    void sendBulk(const QList<items::Item>& rows, double quantity, bool stockIn);
    void reloadAfterStockChange();
    // Export and import (ProductTransfer.cpp)
    void fetchAllItems(const QString& search, std::function<void(const QJsonArray&)> done);
    struct ImportRun {
        QList<catalogue::ImportItem> items;
        QString path;
        QList<qint64> created; // per row: the new item's id, 0 while unanswered, -1 when refused
        int sent = 0;
        int done = 0; // rows answered and created, counted in row order
        int failed = -1; // the first refused row
        QString failure;
        int generated = 0;
        int skipped = 0; // rows already imported, left out before the run
        QElapsedTimer shown; // since the progress was last shown
    };
    void beginImport(std::shared_ptr<ImportRun> run);
    void importNext(std::shared_ptr<ImportRun> run);
    void importAnswered(std::shared_ptr<ImportRun> run);
    void stopImport(std::shared_ptr<ImportRun> run, const QString& message);

    View m_view = View::Catalogue;
    bool m_columnsSet = false;
    QString m_key;
    int m_tab = 0;
    bool m_busy = false;
    QJsonValue m_editingQuantity; // the quantity the edit form was filled with, as the form sends it
    QString m_categoryFilter;
    QStringList m_categoryNames;
    QStringList m_brandNames;
    bool m_busyUntilLoad = false; // a stock change waits for the stored rows
    api::LatestAnswer m_itemRead;
    Prompt m_prompt;
    // Turns null by itself when the dialog is destroyed, so test it before use.
    QPointer<BarcodeLabel> m_label;
    QPointer<MastersModal> m_masters;

    QLabel* m_title = nullptr;
    QWidget* m_catalogueTabs = nullptr;
    QWidget* m_stockTabs = nullptr;
    QList<QPushButton*> m_tabs;
    QWidget* m_stockHead = nullptr;
    QPushButton* m_bulkIn = nullptr;
    QPushButton* m_bulkOut = nullptr;
    QList<MetricCard*> m_figures;
    QPushButton* m_selectCategory = nullptr;
    QPushButton* m_filter = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_actions = nullptr;
    QPushButton* m_menuEdit = nullptr;
    QPushButton* m_menuBarcode = nullptr;
    QPushButton* m_menuDelete = nullptr;
    QLabel* m_summary = nullptr;
    SideDrawer* m_drawer = nullptr;
    ProductForm* m_form = nullptr;
};

} // namespace qv
