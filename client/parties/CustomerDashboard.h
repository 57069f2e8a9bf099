#pragma once
#include "common/Pager.h"
#include "common/RowMenu.h"
#include "common/ImportRun.h"
#include "parties/PartyText.h"
#include "service/CustomersApi.h"
#include "service/Request.h"
#include "shell/ScreenView.h"
#include "shell/WorkspaceView.h"

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qv {

class ApiError;
class PartyDues;
class PartyForm;
class PartyRow;
class SideDrawer;

// The parties of one type ("customers" or "vendors"): four to a page with a search line, a drawer
// to create or edit one, a row menu to edit it, get its statement, remind it of its dues or delete
// it, and CSV export and import of the type.
class CustomerDashboard : public WorkspaceView {
    Q_OBJECT
public:
    static constexpr int kPageSize = 4;
    static constexpr int kExportPageSize = 50;

    // Where a file comes from or goes to: the proposed path in, the chosen one out (empty: none).
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;
    using OpenChooser = std::function<QString(QWidget* parent)>;

    explicit CustomerDashboard(const ViewContext& context, QWidget* parent = nullptr);
    ~CustomerDashboard() override;

    void setFileChoosers(SaveChooser save, OpenChooser open);

    const parties::Labels& labels() const { return m_labels; }
    const QJsonArray& rows() const { return m_rows; }
    int page() const { return m_page; }
    int total() const { return m_total; }
    int totalPages() const { return m_totalPages; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isWorking() const { return m_working; }
    std::optional<qint64> editingId() const { return m_editing; }
    std::optional<qint64> menuId() const { return m_menuId; }
    std::optional<qint64> deletingId() const { return m_deleting; }
    QString errorText() const;
    QString infoText() const;

    QLabel* titleLabel() const { return m_title; }
    QList<QPushButton*> tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* skipImportedButton() const { return m_skipImported; } // shown after an import stopped
    QPushButton* createButton() const { return m_create; }
    QPushButton* previousButton() const { return m_pager->previousButton(); }
    QPushButton* nextButton() const { return m_pager->nextButton(); }
    QLabel* pagerLabel() const { return m_pager->label(); }
    QLabel* summaryLabel() const { return m_summary; }
    QList<PartyRow*> rowWidgets() const { return m_rowWidgets; }
    QFrame* rowMenu() const { return m_menu; }
    QPushButton* menuEditButton() const { return m_menuEdit; }
    QPushButton* menuDeleteButton() const { return m_menuDelete; }
    QPushButton* menuStatementButton() const { return m_menuStatement; }
    QPushButton* menuRemindButton() const { return m_menuRemind; }
    PartyDues* partyDues() const { return m_partyDues; }
    SideDrawer* drawer() const { return m_drawer; }
    PartyForm* form() const { return m_form; }

public Q_SLOTS:
    void load();
    void openNew();
    void openEdit(int row);
    void save();
    void askDelete(int row);
    void toggleMenu(int row);
    void closeMenu();
    void goToPage(int page);
    void exportCsv();
    void importCsv();
    // The file of the last import that stopped, again, skipping the parties already stored.
    void resumeImport();

private:
    // Layout (CustomerDashboard.cpp)
    QWidget* buildPage();
    QWidget* buildTools(QWidget* page);
    QWidget* buildListCard(QWidget* page);
    QWidget* buildFooter(QWidget* page);
    void buildDrawer();
    void buildMenu();
    void applyScreenKey();
    void selectTab(int index);
    // State shown (CustomerDashboard.cpp)
    void showRows();
    void showCounts();
    void setErrorText(const QString& text);
    void setInfoText(const QString& text);
    void setWorking(bool working);
    void setSaving(bool saving);
    void placeMenu();
    // Deleting (PartyActions.cpp)
    void deleteParty(const QJsonObject& party);
    // Export and import (PartyTransfer.cpp)
    void fetchAllParties(const QString& search, std::function<void(const QJsonArray&)> done);
    void fetchExportPage(customers::ListQuery query, int lastPage, QJsonArray collected,
                         std::function<void(const QJsonArray&)> done);
    void writeExport(const QString& path, const QJsonArray& parties, const QString& plural);
    struct ImportRun {
        QList<QJsonObject> bodies;
        QList<int> rows; // each body's data row in the file
        QString path;
        parties::Labels labels; // of the screen the import started on
        bool skipImported = false;
        QSet<QString> stored; // parties::importKey of the parties already stored
        importing::Tally tally;
    };
    void startImport(QString path, bool skipImported); // by value: it may be m_resumePath, cleared here
    void importNext(std::shared_ptr<ImportRun> run, int next);
    void setResumePath(const QString& path);
    void failTransfer(const ApiError& error);

    parties::Labels m_labels;
    QString m_key;
    QString m_searchText;
    int m_page = 1;
    int m_total = 0;
    int m_totalPages = 1;
    QJsonArray m_rows;
    bool m_loading = false;
    bool m_loadFailed = false; // counts show as unknown, not as zero
    bool m_saving = false;
    bool m_working = false;
    QString m_errorAfterLoad; // an import's stop, shown once the list is read again
    QString m_resumePath;
    std::optional<qint64> m_editing;
    std::optional<qint64> m_menuId;
    std::optional<qint64> m_deleting;
    api::LatestAnswer m_latest;
    SaveChooser m_chooseSave;
    OpenChooser m_chooseOpen;

    QLabel* m_title = nullptr;
    QList<QPushButton*> m_tabs;
    QLineEdit* m_search = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_skipImported = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_create = nullptr;
    QWidget* m_listCard = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_info = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<PartyRow*> m_rowWidgets;
    RowMenu* m_menu = nullptr;
    QPushButton* m_menuEdit = nullptr;
    QPushButton* m_menuDelete = nullptr;
    QPushButton* m_menuStatement = nullptr;
    QPushButton* m_menuRemind = nullptr;
    PartyDues* m_partyDues = nullptr;
    QLabel* m_summary = nullptr;
    Pager* m_pager = nullptr;
    SideDrawer* m_drawer = nullptr;
    PartyForm* m_form = nullptr;
};

} // namespace qv
