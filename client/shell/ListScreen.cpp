/*
 * Carries out what list screens have in common: a screen calls the make functions for the parts it
 * shows, and PagedRecords fetches the rows and reports back by signals. Each load clears the
 * message lines first, then answered() or failed() shows the rows and any error kept for after the
 * load. The open menu, the edited record and the running deletion are remembered by record id, not
 * by row, because a load can move or remove rows. Many parts are optional, so their pointers stay
 * null until made, and several functions test for that.
 */
#include "shell/ListScreen.h"

#include "common/Card.h"
#include "common/ImportRun.h"
#include "common/ModalDialog.h"
#include "common/Pager.h"
#include "common/RecordTable.h"
#include "common/RowMenu.h"
#include "common/SideDrawer.h"
#include "common/Styled.h"
#include "service/ApiError.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>

namespace qv {

namespace {
// The action key that makeTable() sends to toggleMenu() rather than to runAction(); the menu is
// also anchored to this action's rectangle.
const QString kMenuAction = QStringLiteral("menu");
const QColor kMenuRowGround(0xf8, 0xfa, 0xff);
// Gives 0 when the id is missing or is not a whole number.
qint64 idOf(const QJsonObject& record) { return record.value(QLatin1String("id")).toInteger(); }
} // namespace

ListScreen::ListScreen(const ViewContext& context, PagedRecords::Fetch fetch, PagedRecords::Read read, int pageSize, QWidget* parent)
    : WorkspaceView(context.auth, parent)
{
    m_records = new PagedRecords(std::move(fetch), std::move(read), pageSize, this);
    // Runs at the start of each load, before the answer, so a message set just before load() is
    // wiped. setErrorAfterLoad() is the way to keep an error past it.
    connect(m_records, &PagedRecords::loadStarted, this, [this] {
        setErrorText(QString());
        setInfoText(QString());
        loadStarting();
    });
    connect(m_records, &PagedRecords::loaded, this, &ListScreen::answered);
    connect(m_records, &PagedRecords::loadFailed, this, &ListScreen::failed);
    connect(m_records, &PagedRecords::pageChanged, this, [this] { showCounts(); });
    // Both default choosers return an empty path when the user cancels, which callers take as "do
    // nothing". setFileChoosers() replaces the pair.
    m_chooseSave = [](QWidget* p, const QString& proposed) {
        return QFileDialog::getSaveFileName(p, QStringLiteral("Export CSV"), proposed, QStringLiteral("CSV files (*.csv)"));
    };
    m_chooseOpen = [](QWidget* p) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Import CSV"), QString(), QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
}

ListScreen::~ListScreen() = default;

void ListScreen::setFileChoosers(SaveChooser save, OpenChooser open)
{
    m_chooseSave = std::move(save);
    m_chooseOpen = std::move(open);
}

// This and the next two accessors need makePager() or makeFooter() to have run, as m_pager is null
// before that.
QPushButton* ListScreen::previousButton() const { return m_pager->previousButton(); }
QPushButton* ListScreen::nextButton() const { return m_pager->nextButton(); }
QLabel* ListScreen::pagerLabel() const { return m_pager->label(); }
QFrame* ListScreen::rowMenu() const { return m_menu; }

// ---- Parts -------------------------------------------------------------------------------------

QLabel* ListScreen::addHeading(QHBoxLayout* row, QWidget* parent, const QString& text)
{
    row->setSpacing(10);
    auto* dot = new QLabel(parent);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: #4F46E5; border-radius: 5px;"));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel* title = roleLabel(text, "heading", parent);
    row->addWidget(title, 1);
    return title;
}

QFrame* ListScreen::makeTabs(QWidget* parent, const QStringList& texts, QList<QPushButton*>* tabs, std::function<void(int)> chosen)
{
    auto* bar = new QFrame(parent);
    bar->setProperty("role", "tabBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (const QString& text : texts) {
        // The index is the tab's place in the caller's list, taken before the append. If the list
        // already holds two tabs, the next ones report 2 and 3.
        const int i = int(tabs->size());
        QPushButton* tab = tabButton(text, bar);
        if (chosen)
            connect(tab, &QPushButton::clicked, this, [chosen, i] { chosen(i); });
        row->addWidget(tab);
        tabs->append(tab);
    }
    row->addStretch(1);
    return bar;
}

// An index outside the list, such as -1, leaves every tab unmarked.
void ListScreen::markTab(const QList<QPushButton*>& tabs, int index)
{
    for (int i = 0; i < tabs.size(); ++i)
        setStyleProperty(tabs[i], "active", i == index);
}

QLineEdit* ListScreen::makeSearch(QWidget* parent, const QString& objectName, int quietMs)
{
    m_search = new QLineEdit(parent);
    m_search->setObjectName(objectName);
    m_search->setClearButtonEnabled(true);
    // With 0 each change of the text loads at once; otherwise PagedRecords waits until typing has
    // rested this long.
    m_records->setQuietPeriod(quietMs);
    connect(m_search, &QLineEdit::textChanged, m_records, &PagedRecords::setSearch);
    return m_search;
}

RecordTable* ListScreen::makeTable(QWidget* parent)
{
    m_table = new RecordTable(parent);
    // Looks at m_menuId each time it is asked, so a change of the open menu needs a table
    // refresh() to show. An invalid QColor means no ground of its own.
    m_table->model()->setRowBackground([this](const QJsonObject& r) { return m_menuId && idOf(r) == *m_menuId ? kMenuRowGround : QColor(); });
    connect(m_table, &RecordTable::actionTriggered, this, [this](const QString& key, int row) {
        if (key == kMenuAction)
            toggleMenu(row);
        else
            runAction(key, row);
    });
    connect(m_table, &RecordTable::rowActivated, this, [this](int row) { rowActivated(row); });
    return m_table;
}

Pager* ListScreen::makePager(QWidget* parent)
{
    m_pager = new Pager(parent);
    // No bounds are tested here or for the next button: PagedRecords::goToPage() limits the number
    // to the existing pages.
    connect(m_pager, &Pager::previousRequested, this, [this] { goToPage(page() - 1); });
    connect(m_pager, &Pager::nextRequested, this, [this] { goToPage(page() + 1); });
    return m_pager;
}

// Hands the new count label out through `count`, which must not be null, and also makes the pager,
// so a screen with this footer does not call makePager() itself.
QWidget* ListScreen::makeFooter(QWidget* parent, QLabel** count, bool countInCard)
{
    auto* footer = new QWidget(parent);
    auto* h = new QHBoxLayout(footer);
    h->setContentsMargins(0, 0, 0, 0);
    if (countInCard) {
        auto* card = new Card(footer);
        card->body()->setContentsMargins(16, 10, 16, 10);
        *count = roleLabel(QString(), nullptr, card);
        card->body()->addWidget(*count);
        h->addWidget(card);
    } else {
        *count = roleLabel(QString(), nullptr, footer);
        h->addWidget(*count);
    }
    (*count)->setStyleSheet(QStringLiteral("font-weight: 600;"));
    h->addStretch(1);
    h->addWidget(makePager(footer));
    return footer;
}

void ListScreen::makeMessageLines(QWidget* parent, QBoxLayout* into, const QMargins& margins)
{
    m_error = roleLabel(QString(), "error", parent);
    m_error->setObjectName(QStringLiteral("listError"));
    m_info = roleLabel(QString(), "info", parent);
    m_info->setObjectName(QStringLiteral("listInfo"));
    for (QLabel* line : {m_error, m_info}) {
        line->setWordWrap(true);
        line->setContentsMargins(margins);
        line->hide();
        into->addWidget(line);
    }
}

RowMenu* ListScreen::makeRowMenu(QWidget* card)
{
    m_menu = new RowMenu(card);
    connect(m_menu, &RowMenu::dismissed, this, &ListScreen::closeMenu);
    // True for a point on the "menu" action of a row, given in viewport coordinates. Points on
    // other widgets or below the last row are turned down before actionRect() is asked.
    m_menu->setToggleTest([this](QWidget* widget, const QPoint& pos) {
        if (widget != m_table->view()->viewport())
            return false;
        const int row = m_table->rowAt(pos);
        return row >= 0 && m_table->actionRect(row, kMenuAction).contains(pos);
    });
    return m_menu;
}

QPushButton* ListScreen::addMenuEntry(const QString& text, const char* variant) { return m_menu->addEntry(text, variant); }

// The buttons are made but not laid out, and the export button gets no click handler here: the
// screen supplies both.
void ListScreen::makeFileButtons(QWidget* parent, const QString& importText, const QString& exportText)
{
    m_importText = importText;
    m_import = new QPushButton(importText, parent);
    m_export = new QPushButton(exportText, parent);
    m_skipImported = new QPushButton(importing::kSkipImportedText, parent);
    m_skipImported->setObjectName(QStringLiteral("skipImported"));
    m_skipImported->hide();
    connect(m_import, &QPushButton::clicked, this, &ListScreen::importFile);
    connect(m_skipImported, &QPushButton::clicked, this, &ListScreen::resumeImport);
}

// ---- Loading -----------------------------------------------------------------------------------

void ListScreen::load() { m_records->load(); }

void ListScreen::goToPage(int page) { m_records->goToPage(page); }

// The rows come first, then the kept error, since the start of the load has cleared the line. The
// exchange empties m_errorAfterLoad, so it is shown for one load.
void ListScreen::answered()
{
    showRows();
    if (!m_errorAfterLoad.isEmpty())
        setErrorText(std::exchange(m_errorAfterLoad, QString()));
}

// Joins a kept error with the load's own, so neither hides the other: "Import stopped." and "No
// connection." become "Import stopped. No connection."
void ListScreen::failed(const ApiError& error)
{
    showRows();
    const QString earlier = std::exchange(m_errorAfterLoad, QString());
    setErrorText(earlier.isEmpty() ? error.message() : earlier + QLatin1Char(' ') + error.message());
}

void ListScreen::showRows()
{
    // The menu belongs to a row of the old page, so it closes before the records are replaced.
    closeMenu();
    if (m_table)
        m_table->setRecords(m_records->records());
    showCounts();
}

void ListScreen::showCounts()
{
    if (m_pager)
        m_pager->setPage(m_records->page(), m_records->totalPages());
}

// Searches the loaded page, so -1 means "not on this page", not "does not exist". The row holds
// until the next load.
int ListScreen::rowOf(qint64 id) const
{
    const QJsonArray& rows = m_records->records();
    for (int i = 0; i < rows.size(); ++i)
        if (idOf(rows.at(i).toObject()) == id)
            return i;
    return -1;
}

// A row outside the page gives an empty object, because QJsonArray::at() returns an undefined
// value there.
QJsonObject ListScreen::recordAt(int row) const { return m_records->records().at(row).toObject(); }

void ListScreen::runAction(const QString& key, int row)
{
    Q_UNUSED(key)
    Q_UNUSED(row)
}

// ---- Messages ----------------------------------------------------------------------------------

QString ListScreen::errorText() const { return m_error ? m_error->text() : QString(); }
QString ListScreen::infoText() const { return m_info ? m_info->text() : QString(); }

// Before makeMessageLines() there is no line and the text is dropped. An empty text hides the
// line, so it takes no room.
void ListScreen::setErrorText(const QString& text)
{
    if (!m_error)
        return;
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void ListScreen::setInfoText(const QString& text)
{
    if (!m_info)
        return;
    m_info->setText(text);
    m_info->setVisible(!text.isEmpty());
}

// ---- The row menu ------------------------------------------------------------------------------

int ListScreen::menuRow() const { return m_menuId ? rowOf(*m_menuId) : -1; }

void ListScreen::toggleMenu(int row)
{
    if (!m_menu || row < 0 || row >= m_records->records().size())
        return;
    const qint64 id = idOf(recordAt(row));
    // Has to be read before closeMenu(), which resets m_menuId. A second click on the same row
    // thus closes the menu, while a click on another row moves it there.
    const bool wasOpen = m_menuId && *m_menuId == id;
    closeMenu();
    if (wasOpen)
        return;
    // Set before refresh(), so the row is painted with the menu ground, and before placeMenu(),
    // which finds its record through it.
    m_menuId = id;
    m_table->refresh();
    placeMenu();
    // The anchor is worked out from the id at each call, so it follows the record to another row;
    // once the record has left the page the rectangle is empty.
    m_menu->openAt(m_table->view()->viewport(), [this, id] {
        const int at = rowOf(id);
        return at < 0 ? QRect() : m_table->actionRect(at, kMenuAction);
    });
}

void ListScreen::placeMenu()
{
    if (m_menuDelete) {
        // Busy just for the menu of the record being deleted: with 7 being deleted, the menu of 9
        // still says "Delete" and stays enabled.
        const bool busy = m_deleting && m_menuId && *m_deleting == *m_menuId;
        m_menuDelete->setText(busy ? QStringLiteral("Deleting...") : QStringLiteral("Delete"));
        m_menuDelete->setEnabled(!busy);
    }
    const int row = menuRow();
    if (row >= 0)
        menuShowing(recordAt(row));
    // Comes last, because the changed text and the entries set in menuShowing() can alter the
    // menu's size.
    m_menu->place();
}

void ListScreen::closeMenu()
{
    const bool wasOpen = m_menuId.has_value();
    // Reset before dismiss(), because the menu's dismissed signal leads back here: a nested call
    // then finds nothing open and skips the refresh.
    m_menuId.reset();
    if (m_menu)
        m_menu->dismiss();
    if (wasOpen && m_table)
        m_table->refresh();
}

// ---- Saving and deleting -----------------------------------------------------------------------

void ListScreen::setSaving(bool saving) { m_saving = saving; }

// `drawer` is held as a plain pointer and must outlive the request. After a refusal m_editing
// stays set, so sending again still updates the same record.
void ListScreen::saveFrom(SideDrawer* drawer, QFuture<QJsonObject> request, std::function<void(const QJsonObject&)> stored,
                          std::function<void(const ApiError&)> refused)
{
    // Noted now, because m_editing may have changed by the time the answer comes.
    const bool creating = !m_editing;
    setSaving(true);
    request
        .then(this,
              [this, drawer, creating, stored](const QJsonObject& answer) {
                  setSaving(false);
                  // Must precede load(), which asks for whatever page is set; an update stays on
                  // its page.
                  if (creating)
                      m_records->setPage(1);
                  drawer->requestClose();
                  m_editing.reset();
                  // Runs before load(), so an error meant to last has to go through
                  // setErrorAfterLoad().
                  if (stored)
                      stored(answer);
                  load();
              })
        .onFailed(this, [this, drawer, refused](const ApiError& error) {
            setSaving(false);
            drawer->showError(error.message());
            if (refused)
                refused(error);
        });
}

void ListScreen::deleteAfterQuestion(int row, const QString& question, Removal removal)
{
    // One deletion at a time: while m_deleting is set, further requests are dropped without a
    // question.
    if (row < 0 || row >= m_records->records().size() || m_deleting)
        return;
    // The id is taken before the question, so the answer applies to this record even if the rows
    // change meanwhile.
    const qint64 id = idOf(recordAt(row));
    confirmAction(this, question, [this, id, remove = removal.remove, started = removal.started, removed = removal.removed] {
        m_deleting = id;
        if (started)
            started();
        setErrorText(QString());
        // Turns the delete entry of an open menu to "Deleting..."; the refresh below does the same
        // for the table's own button.
        if (m_menu && m_menu->isVisible())
            placeMenu();
        m_table->refresh();
        remove(id)
            .then(this,
                  [this, removed](const QJsonObject&) {
                      m_deleting.reset();
                      closeMenu();
                      if (removed)
                          removed();
                      // Last, since it loads again and still needs the old rows to tell whether
                      // the page has become empty.
                      m_records->afterRemoval();
                  })
            .onFailed(this, [this](const ApiError& error) {
                // Cleared before placeMenu() and refresh(), which read it to put the "Delete" text
                // back.
                m_deleting.reset();
                if (m_menu && m_menu->isVisible())
                    placeMenu();
                m_table->refresh();
                setErrorText(error.message());
            });
    });
}

// ---- Files -------------------------------------------------------------------------------------

QString ListScreen::chooseSavePath(const QString& proposedName)
{
    // A proposed "invoices.csv" becomes that name inside the user's download folder. An empty
    // result means that nothing was chosen.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return m_chooseSave ? m_chooseSave(this, QDir(folder).filePath(proposedName)) : QString();
}

QString ListScreen::chooseOpenPath() { return m_chooseOpen ? m_chooseOpen(this) : QString(); }

void ListScreen::importFile()
{
    if (m_working)
        return;
    const QString path = chooseOpenPath();
    if (!path.isEmpty())
        startImport(path, false);
}

void ListScreen::resumeImport()
{
    if (!m_working && !m_resumePath.isEmpty())
        startImport(m_resumePath, true);
}

// Ends with the work still marked as running: importFrom() has to finish with setWorking(false) or
// failTransfer(), or the file buttons stay off.
void ListScreen::startImport(const QString& chosen, bool skipImported)
{
    const QString path = chosen; // it may be the resume path, cleared here
    setResumePath(QString());
    setWorking(true);
    setErrorText(QString());
    setInfoText(QString());
    importFrom(path, skipImported);
}

void ListScreen::setWorking(bool working)
{
    m_working = working;
    // The flag is set even without file buttons, as importFile() and isWorking() rely on it. The
    // three buttons are made together, so one test covers them.
    if (!m_import)
        return;
    m_skipImported->setVisible(!m_resumePath.isEmpty() && !working);
    m_import->setText(working ? QStringLiteral("Working...") : m_importText);
    m_import->setEnabled(!working);
    m_export->setEnabled(!working);
}

void ListScreen::setResumePath(const QString& path)
{
    m_resumePath = path;
    // The same condition as in setWorking(), so the two may be called in either order: the offer
    // shows when a path is kept and no transfer runs.
    if (m_skipImported)
        m_skipImported->setVisible(!path.isEmpty() && !m_working);
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write leaves
// an existing file as it was. Failure has already been reported and the work ended when this
// returns false; on success the caller ends the work.
bool ListScreen::writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        failTransfer(QStringLiteral("Could not save ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

void ListScreen::failTransfer(const QString& message)
{
    // Ends the work first, so the buttons can be used again by the time the error shows.
    setWorking(false);
    setInfoText(QString());
    setErrorText(message);
}

} // namespace qv
