#pragma once
#include "common/Pager.h"
#include "common/RowMenu.h"
#include "catalogue/BarcodeLabel.h"
#include "catalogue/ItemImport.h"
#include "common/ImportRun.h"
#include "catalogue/MastersModal.h"
#include "catalogue/ProductRow.h"
#include "service/ItemsApi.h"
#include "service/Request.h"
#include "shell/WorkspaceView.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class ApiError;
class MetricCard;
class ProductForm;
class SideDrawer;


// The products and services of the business, four to a page with a search line, in two views of
// the same screen: the catalogue ("products": create, edit, clone, delete, labels, master lists) and
// the stock view ("inventory": stock figures, stock in and out one item or all visible items, a
// category filter). Both import items from CSV or workbooks and export them as CSV.
class ProductsDashboard : public WorkspaceView {
    Q_OBJECT
public:
    static constexpr int kPageSize = 4;
    static constexpr int kExportPageSize = 50;
    using View = ProductRow::View;

    // Where a file comes from or goes to (empty: none); the answer to a quantity prompt (none: cancelled).
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;
    using OpenChooser = std::function<QString(QWidget* parent)>;
    using Prompt = std::function<std::optional<QString>(QWidget* parent, const QString& text, const QString& defaultAnswer)>;

    explicit ProductsDashboard(const ViewContext& context, QWidget* parent = nullptr);
    ~ProductsDashboard() override;

    void setFileChoosers(SaveChooser save, OpenChooser open);
    void setPrompt(Prompt prompt);

    View view() const { return m_view; }
    const QJsonArray& rows() const { return m_rows; }
    QJsonArray visibleRows() const;
    int page() const { return m_page; }
    int total() const { return m_total; }
    int totalPages() const { return m_totalPages; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isWorking() const { return m_working; }
    std::optional<qint64> editingId() const { return m_editing; }
    std::optional<qint64> menuId() const { return m_menuId; }
    QString categoryFilter() const { return m_categoryFilter; }
    const QStringList& categoryNames() const { return m_categoryNames; }
    const QStringList& brandNames() const { return m_brandNames; }
    QString errorText() const;
    QString infoText() const;
    QString listNote() const; // "Loading items...", "No items found yet." or empty

    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* categoryBox() const { return m_categoryBox; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* skipImportedButton() const { return m_skipImported; } // shown after an import stopped
    QPushButton* createButton() const { return m_create; }
    QPushButton* bulkInButton() const { return m_bulkIn; }
    QPushButton* bulkOutButton() const { return m_bulkOut; }
    QList<MetricCard*> figureCards() const { return m_figures; }
    QPushButton* previousButton() const { return m_pager->previousButton(); }
    QPushButton* nextButton() const { return m_pager->nextButton(); }
    QLabel* pagerLabel() const { return m_pager->label(); }
    QLabel* summaryLabel() const { return m_summary; }
    QList<ProductRow*> rowWidgets() const { return m_rowWidgets; }
    QFrame* rowMenu() const { return m_menu; }
    QPushButton* menuEditButton() const { return m_menuEdit; }
    QPushButton* menuBarcodeButton() const { return m_menuBarcode; }
    QPushButton* menuDeleteButton() const { return m_menuDelete; }
    SideDrawer* drawer() const { return m_drawer; }
    ProductForm* form() const { return m_form; }
    BarcodeLabel* labelDialog() const { return m_label; }
    MastersModal* mastersDialog() const { return m_masters; }

public Q_SLOTS:
    void load();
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
    void toggleMenu(qint64 id);
    void closeMenu();
    void goToPage(int page);
    void exportCsv();
    void importFile();
    // The file of the last import that stopped, again, skipping the rows already stored.
    void resumeImport();

private:
    // Layout (ProductsDashboard.cpp)
    QWidget* buildPage();
    QWidget* buildTabs(QWidget* page);
    QWidget* buildStockHead(QWidget* page);
    QWidget* buildTools(QWidget* page);
    QWidget* buildListCard(QWidget* page);
    QWidget* buildFooter(QWidget* page);
    void buildDrawer();
    void buildMenu();
    void applyScreenKey();
    // State shown (ProductsView.cpp)
    void selectTab(int index);
    void showRows();
    void showNote();
    void showCounts();
    void showFigures();
    void showCategories();
    void setErrorText(const QString& text);
    void setInfoText(const QString& text);
    void setWorking(bool working);
    void setBusy(bool busy);
    void placeMenu();
    std::optional<QJsonObject> rowById(qint64 id) const;
    // Items (ProductActions.cpp)
    void readWholeItem(qint64 id, std::function<void(const QJsonObject&)> then);
    void addMissingName(const QString& list, const QString& typed, const QStringList& known);
    void deleteItem(const QJsonObject& item);
    void saveBarcode(const QJsonObject& item, const QString& code);
    // Stock (StockActions.cpp)
    std::optional<double> askQuantity(const QString& text);
    void sendBulk(const QJsonArray& rows, double quantity, bool stockIn);
    void reloadAfterStockChange();
    // Export and import (ProductTransfer.cpp)
    void fetchAllItems(const QString& search, std::function<void(const QJsonArray&)> done);
    void fetchItemsPage(items::ListQuery query, int lastPage, QJsonArray collected, std::function<void(const QJsonArray&)> done);
    void writeExport(const QString& path, const QJsonArray& rows);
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
    void startImport(QString path, bool skipImported); // by value: it may be m_resumePath, cleared here
    void beginImport(std::shared_ptr<ImportRun> run);
    void importNext(std::shared_ptr<ImportRun> run);
    void importAnswered(std::shared_ptr<ImportRun> run);
    void stopImport(std::shared_ptr<ImportRun> run, const QString& message);
    void setResumePath(const QString& path);
    void failTransfer(const QString& message);

    View m_view = View::Catalogue;
    QString m_key;
    int m_tab = 0;
    QString m_searchText;
    int m_page = 1;
    int m_total = 0;
    int m_totalPages = 1;
    QJsonArray m_rows;
    bool m_loading = false;
    bool m_loadFailed = false;
    bool m_busy = false;
    bool m_working = false;
    std::optional<qint64> m_editing;
    QJsonValue m_editingQuantity; // the quantity the edit form was filled with
    std::optional<qint64> m_menuId;
    std::optional<qint64> m_deleting;
    QString m_categoryFilter;
    QStringList m_categoryNames;
    QStringList m_brandNames;
    QString m_errorAfterLoad; // shown once the next load has answered
    bool m_busyUntilLoad = false; // a stock change waits for the stored rows
    api::LatestAnswer m_latest;
    api::LatestAnswer m_itemRead;
    SaveChooser m_chooseSave;
    OpenChooser m_chooseOpen;
    Prompt m_prompt;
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
    QLineEdit* m_search = nullptr;
    QPushButton* m_selectCategory = nullptr;
    QPushButton* m_filter = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_actions = nullptr;
    QWidget* m_listCard = nullptr;
    QWidget* m_catalogueHeader = nullptr;
    QWidget* m_stockHeader = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_skipImported = nullptr;
    QString m_resumePath;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<ProductRow*> m_rowWidgets;
    RowMenu* m_menu = nullptr;
    QPushButton* m_menuEdit = nullptr;
    QPushButton* m_menuBarcode = nullptr;
    QPushButton* m_menuDelete = nullptr;
    QLabel* m_summary = nullptr;
    Pager* m_pager = nullptr;
    SideDrawer* m_drawer = nullptr;
    ProductForm* m_form = nullptr;
};

} // namespace qv
