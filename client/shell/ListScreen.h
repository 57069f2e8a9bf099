#pragma once
#include "shell/PagedRecords.h"
#include "shell/WorkspaceView.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class ApiError;
class Pager;
class RecordTable;
class RowMenu;
class SideDrawer;

// A workspace screen listing the records of one resource, a page at a time: the parts such a screen
// is made of (the heading, tabs, the search, the table, the row menu, the message lines, the pager,
// the file buttons) and what they do together: loading (only the latest answer counts, a failed load
// leaves the counts unknown), saving from a drawer (a new record shows on page 1), deleting behind a
// question (the page before when the page's last record has gone), and every page of a search for
// an export. A screen builds its page from the parts it shows and reacts in the hooks.
class ListScreen : public WorkspaceView {
    Q_OBJECT
public:
    // Where a file comes from or goes to: the proposed path in, the chosen one out (empty: none).
    using SaveChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;
    using OpenChooser = std::function<QString(QWidget* parent)>;
    void setFileChoosers(SaveChooser save, OpenChooser open);

    PagedRecords* records() const { return m_records; }
    int page() const { return m_records->page(); }
    int total() const { return m_records->total(); }
    int totalPages() const { return m_records->totalPages(); }
    bool isLoading() const { return m_records->isLoading(); }
    bool isSaving() const { return m_saving; }
    bool isWorking() const { return m_working; }
    std::optional<qint64> editingId() const { return m_editing; }
    std::optional<qint64> menuId() const { return m_menuId; }
    std::optional<qint64> deletingId() const { return m_deleting; }
    virtual QString errorText() const;
    QString infoText() const;

    RecordTable* table() const { return m_table; }
    QLineEdit* searchField() const { return m_search; }
    Pager* pager() const { return m_pager; }
    QPushButton* previousButton() const;
    QPushButton* nextButton() const;
    QLabel* pagerLabel() const;
    QFrame* rowMenu() const;
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* skipImportedButton() const { return m_skipImported; } // shown after an import stopped

public Q_SLOTS:
    void load();
    void goToPage(int page);
    // Asks for a file and imports it; the file of the import that stopped, again, skipping the
    // records already stored.
    void importFile();
    void resumeImport();
    // Opens the row's menu under its "•••", or closes it when it is open there.
    void toggleMenu(int row);
    void closeMenu();

protected:
    ListScreen(const ViewContext& context, PagedRecords::Fetch fetch, PagedRecords::Read read, int pageSize, QWidget* parent);
    ~ListScreen() override;

    // ---- Parts ---------------------------------------------------------------------------------
    // The dot and the heading at the start of `row`.
    QLabel* addHeading(QHBoxLayout* row, QWidget* parent, const QString& text = QString());
    // A tab bar of buttons in a row, ending in room; `chosen(index)` runs on a click.
    QFrame* makeTabs(QWidget* parent, const QStringList& texts, QList<QPushButton*>* tabs, std::function<void(int)> chosen);
    static void markTab(const QList<QPushButton*>& tabs, int index);
    // The search line: every change goes out at once, or once typing has rested `quietMs`.
    QLineEdit* makeSearch(QWidget* parent, const QString& objectName, int quietMs = 0);
    // The table of the page's records; its "menu" action toggles the row menu, its others go to
    // runAction(), a double click to rowActivated().
    RecordTable* makeTable(QWidget* parent);
    Pager* makePager(QWidget* parent);
    // The count at the start (in a card of its own, or plain) and the pager at the end.
    QWidget* makeFooter(QWidget* parent, QLabel** count, bool countInCard);
    // The error and the info line ("listError", "listInfo"), hidden while empty.
    void makeMessageLines(QWidget* parent, QBoxLayout* into, const QMargins& margins);
    // The row menu over `card` (the table's ancestor); the delete entry says "Deleting..." while its
    // row is being deleted.
    RowMenu* makeRowMenu(QWidget* card);
    QPushButton* addMenuEntry(const QString& text, const char* variant = nullptr);
    void setMenuDeleteEntry(QPushButton* entry) { m_menuDelete = entry; }
    // The import and export buttons and the offer to import the stopped file again; placed by the
    // screen. They show "Working..." and turn off while a transfer runs.
    void makeFileButtons(QWidget* parent, const QString& importText, const QString& exportText);
    // The file's records created one after the other (after the messages are cleared and the file
    // buttons show the work), the records already stored left out when `skipImported`.
    virtual void importFrom(const QString& path, bool skipImported) { Q_UNUSED(path) Q_UNUSED(skipImported) }

    // ---- Behaviour -----------------------------------------------------------------------------
    int rowOf(qint64 id) const;
    QJsonObject recordAt(int row) const;
    // The row whose menu is open, -1 for none.
    int menuRow() const;
    void setEditing(std::optional<qint64> id) { m_editing = id; }
    // Sends a create (no editing id) or an update from `drawer`: it shows the sending, closes once the
    // record is stored, and the list loads again (page 1 after a create); a refusal shows in the
    // drawer, which stays open with everything typed.
    void saveFrom(SideDrawer* drawer, QFuture<QJsonObject> request, std::function<void(const QJsonObject&)> stored = {},
                  std::function<void(const ApiError&)> refused = {});
    // Asks `question`; on yes deletes the row's record through `remove` (its button or menu entry
    // says "Deleting..." meanwhile) and loads the list again. `started` runs on yes, `removed` once
    // the service has deleted it.
    struct Removal {
        std::function<QFuture<QJsonObject>(qint64)> remove;
        std::function<void()> started = {};
        std::function<void()> removed = {};
    };
    void deleteAfterQuestion(int row, const QString& question, Removal removal);
    // Messages shown once the next load has answered (an import's stop).
    void setErrorAfterLoad(const QString& text) { m_errorAfterLoad = text; }
    QString chooseSavePath(const QString& proposedName);
    QString chooseOpenPath();
    void setWorking(bool working);
    void setResumePath(const QString& path);
    const QString& resumePath() const { return m_resumePath; }
    // Writes a whole file, or says why not in the error line.
    bool writeWholeFile(const QString& path, const QByteArray& bytes);
    void failTransfer(const QString& message);

    // ---- Hooks ---------------------------------------------------------------------------------
    virtual void setErrorText(const QString& text);
    virtual void setInfoText(const QString& text);
    virtual void setSaving(bool saving);
    // A load went out (the messages are cleared).
    virtual void loadStarting() {}
    // The page's records arrived or the load failed: by default the table shows them, the menu
    // closes, the counts follow.
    virtual void showRows();
    virtual void showCounts();
    virtual void runAction(const QString& key, int row);
    virtual void rowActivated(int row) { Q_UNUSED(row) }
    // The menu is about to open or was changed for the record: entries shown for it.
    virtual void menuShowing(const QJsonObject& record) { Q_UNUSED(record) }

private:
    void placeMenu();
    void startImport(const QString& path, bool skipImported);
    void answered();
    void failed(const ApiError& error);

    PagedRecords* m_records = nullptr;
    bool m_saving = false;
    bool m_working = false;
    std::optional<qint64> m_editing;
    std::optional<qint64> m_menuId;
    std::optional<qint64> m_deleting;
    QString m_errorAfterLoad;
    QString m_resumePath;
    QString m_importText;
    SaveChooser m_chooseSave;
    OpenChooser m_chooseOpen;

    RecordTable* m_table = nullptr;
    QLineEdit* m_search = nullptr;
    Pager* m_pager = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_info = nullptr;
    RowMenu* m_menu = nullptr;
    QPushButton* m_menuDelete = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_skipImported = nullptr;
};

} // namespace qv
