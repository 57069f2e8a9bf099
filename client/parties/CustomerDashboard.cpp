/*
 * Lists the parties of one type and lets the user create, edit, delete, import and export them.
 * The active screen's key decides the type: applyScreenKey turns it into m_labels, which supplies
 * the wording, the form's labels and the type sent with list requests and saves. The constructor
 * builds page, drawer and menu first, because applyScreenKey writes into their widgets and then
 * starts the first load. Table cells are computed from each record's JSON, while the row menu and
 * the drawer act on a row number or on the id being edited.
 */
#include "parties/CustomerDashboard.h"

#include "common/Card.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/RowMenu.h"
#include "common/SideDrawer.h"
#include "parties/PartyForm.h"
#include "payments/PartyDues.h"
#include "shell/WorkspaceShell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

using customers::Party;

namespace {
constexpr int kAvatar = 38;
const CellBadge kWhatsApp{QStringLiteral("✓"), QColor(0x25, 0xd3, 0x66), Qt::white, 16};
} // namespace

// The request lambda reads m_labels.type when it runs, not when it is created, so one loader
// serves each type. m_labels is constructed after the base class and filled by applyScreenKey(),
// so nothing may be loaded before that.
CustomerDashboard::CustomerDashboard(const ViewContext& context, QWidget* parent)
    : ListScreen(
          context,
          [this](const PagedRecords::Query& q) { return customers::listCustomers({q.page, q.pageSize, q.search, m_labels.type}); },
          PagedRecords::pagedAnswer(QStringLiteral("customers")), kPageSize, parent)
{
    frame()->setContent(buildPage());
    // The order matters: buildMenu() needs the table made by buildPage(), and applyScreenKey()
    // needs the form made by buildDrawer().
    buildDrawer();
    buildMenu();
    connect(this, &ScreenView::inputsChanged, this, &CustomerDashboard::applyScreenKey);
    // Called once by hand for the key present at construction; later changes arrive through
    // inputsChanged.
    applyScreenKey();
}

CustomerDashboard::~CustomerDashboard() = default;

// Parses the held page anew on each call, so keep the result in a variable rather than calling
// this in a loop.
QList<Party> CustomerDashboard::rows() const { return api::readRecords<Party>(records()->records()); }

QWidget* CustomerDashboard::buildPage()
{
    auto* page = new QWidget;
    auto* column = pageColumn(page, 16);
    auto* titleRow = new QHBoxLayout;
    m_title = addHeading(titleRow, page);
    column->addLayout(titleRow);
    // The first tab gets no text here because showCounts() writes its label and count. That method
    // indexes m_tabs[0], so the tabs have to exist before counts are shown.
    column->addWidget(makeTabs(page, {QString(), QStringLiteral("Groups"), QStringLiteral("Deleted")}, &m_tabs,
                               [this](int i) { markTab(m_tabs, i); }));
    markTab(m_tabs, 0);

    auto* tools = new QWidget(page);
    auto* h = new QHBoxLayout(tools);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    h->addWidget(makeSearch(tools, QStringLiteral("partySearch")), 1);
    // Makes the two buttons that importButton() and exportButton() return below, so it has to run
    // before they are used.
    makeFileButtons(tools, QStringLiteral("Import CSV"), QStringLiteral("Export CSV"));
    connect(exportButton(), &QPushButton::clicked, this, &CustomerDashboard::exportCsv);
    h->addWidget(importButton());
    h->addWidget(exportButton());
    m_create = new QPushButton(tools);
    m_create->setProperty("variant", "primary");
    connect(m_create, &QPushButton::clicked, this, &CustomerDashboard::openNew);
    h->addWidget(m_create);
    column->addWidget(tools);

    column->addWidget(buildListCard(page));
    column->addWidget(makeFooter(page, &m_summary, true));
    column->addStretch(1);
    return page;
}

QWidget* CustomerDashboard::buildListCard(QWidget* page)
{
    auto* card = new Card(page);
    card->body()->setContentsMargins(0, 4, 0, 4);
    card->body()->setSpacing(0);
    makeMessageLines(card, card->body(), QMargins(16, 6, 16, 6));
    skipImportedButton()->setParent(card);
    auto* offer = new QHBoxLayout;
    offer->setContentsMargins(16, 0, 16, 8);
    offer->addWidget(skipImportedButton());
    offer->addStretch(1);
    card->body()->addLayout(offer);
    // The table has to exist before buildColumns(), which sets columns, delegates and actions on
    // it.
    card->body()->addWidget(makeTable(card));
    buildColumns();
    return card;
}

void CustomerDashboard::buildColumns()
{
    // Each cell request parses its record again. That keeps the cells free of cached state that
    // would have to follow reloads.
    const auto party = [](const QJsonObject& r) { return Party::fromJson(r); };
    TableColumn name{QStringLiteral("Name"), QString(), [this, party](const QJsonObject& r, int role) -> QVariant {
                         const Party p = party(r);
                         switch (role) {
                         case Qt::DisplayRole:
                         case Qt::ToolTipRole:
                             return p.fullName;
                         case LinesDelegate::BadgeRole:
                             // The initials come from the full name, with m_labels.noInitials
                             // passed along as the fallback. Reading m_labels through this makes
                             // the badge follow a change of screen. The colour is chosen by the
                             // party's row on the page, so the same party can change colour when
                             // it moves.
                             return QVariant::fromValue(CellBadge{parties::initials(p.fullName, m_labels.noInitials),
                                                                  parties::avatarColor(rowOf(p.id)), QColor(0x1f, 0x29, 0x37), kAvatar});
                         default:
                             return {};
                         }
                     }};
    TableColumn contact{QStringLiteral("Contact Info"), QString(), [party](const QJsonObject& r, int role) -> QVariant {
                            if (role == Qt::DisplayRole)
                                return parties::phoneText(party(r));
                            if (role == LinesDelegate::MarkRole)
                                return QVariant::fromValue(kWhatsApp);
                            return {};
                        },
                        Qt::AlignLeft | Qt::AlignVCenter, 240};
    TableColumn balance{QStringLiteral("Closing Balance"), QString(), [party](const QJsonObject& r, int role) -> QVariant {
                            if (role == Qt::DisplayRole)
                                return parties::balanceText(party(r));
                            if (role == LinesDelegate::LinesRole)
                                return QStringList{QStringLiteral("You Collect ↓")};
                            return {};
                        },
                        Qt::AlignLeft | Qt::AlignVCenter, 200};
    // Has no value function: the cell's content comes from the delegate that setActions() installs
    // below, which is also why the loop over the delegates leaves this column out.
    TableColumn actions{QString(), QString(), {}, Qt::AlignRight | Qt::AlignVCenter, 170};
    table()->setColumns({name, contact, balance, actions});
    for (int c : {NameColumn, ContactColumn, BalanceColumn})
        table()->setColumnDelegate(c, new LinesDelegate);
    ActionsDelegate* buttons = table()->setActions(
        ActionsColumn, {RowAction{QStringLiteral("ledger"), QStringLiteral("Ledger"), QStringLiteral("secondary"), {}},
                        RowAction{QStringLiteral("menu"), QStringLiteral("•••"), QStringLiteral("menu"), {}}});
    buttons->setAlignment(Qt::AlignRight);
    buttons->setTextOf([](const QJsonObject& r, const RowAction& a) {
        if (a.key == QLatin1String("ledger") && Party::fromJson(r).id != 1)
            return QString();
        return a.text;
    });
    table()->setHeightFitsRows(true);
    table()->view()->setAccessibleName(QStringLiteral("Parties"));
}

void CustomerDashboard::buildDrawer()
{
    m_drawer = new SideDrawer(frame()->overlayHost());
    m_drawer->setTitle(QStringLiteral("Basic Details"));
    m_drawer->setSaveText(QStringLiteral("Save →"));
    m_form = new PartyForm;
    m_drawer->bodyLayout()->addWidget(m_form);
    m_drawer->bodyLayout()->addStretch(1);
    connect(m_drawer, &SideDrawer::saveRequested, this, &CustomerDashboard::save);
    // Closing the drawer forgets the edited id. Otherwise a later save() could still update the
    // party that was open before.
    connect(m_drawer, &SideDrawer::closed, this, [this] { setEditing(std::nullopt); });
}

void CustomerDashboard::buildMenu()
{
    makeRowMenu(table()->parentWidget());
    m_menuEdit = addMenuEntry(QStringLiteral("Edit"));
    m_menuStatement = addMenuEntry(QStringLiteral("Statement"));
    m_menuRemind = addMenuEntry(QStringLiteral("Remind on WhatsApp"));
    m_menuDelete = addMenuEntry(QStringLiteral("Delete"), "danger");
    // Tells the base class which entry is the delete entry, in addition to the click handler
    // connected below.
    setMenuDeleteEntry(m_menuDelete);
    // menuRow() is asked at the click, so one set of entries serves all rows.
    connect(m_menuEdit, &QPushButton::clicked, this, [this] { openEdit(menuRow()); });
    connect(m_menuDelete, &QPushButton::clicked, this, [this] { askDelete(menuRow()); });
    m_partyDues = new PartyDues(frame()->overlayHost(), auth(), this);
    // One signal reports both outcomes, and the flag decides whether the message is shown as an
    // error or as information.
    connect(m_partyDues, &PartyDues::finished, this, [this](const QString& message, bool failed) { failed ? setErrorText(message) : setInfoText(message); });
    for (QPushButton* entry : {m_menuStatement, m_menuRemind}) {
        connect(entry, &QPushButton::clicked, this, [this, entry] {
            // The row is read before the menu closes, and the rest works on that copy. A negative
            // value means that no row is chosen, and recordAt() must not be called with it.
            const int row = menuRow();
            closeMenu();
            if (row < 0)
                return;
            // Clears an earlier error, so that it is not taken for the result of this action.
            setErrorText(QString());
            if (entry == m_menuStatement)
                m_partyDues->askStatement(recordAt(row));
            else
                m_partyDues->remind(recordAt(row));
        });
    }
}

// Tests the type sent to the service, "customer", which is not the screen key "customers". For
// other types the entry is hidden each time the menu is about to show.
void CustomerDashboard::menuShowing(const QJsonObject&) { m_menuRemind->setVisible(m_labels.type == QLatin1String("customer")); }

void CustomerDashboard::runAction(const QString& key, int row)
{
    Q_UNUSED(key)
    Q_UNUSED(row) // "Ledger" leads nowhere yet
}

void CustomerDashboard::applyScreenKey()
{
    // A screen without a key counts as "customers", so the key is never empty. m_key starts out
    // empty, so the first call always sees a change and triggers the initial load.
    const QString key = activeScreen().isEmpty() ? QStringLiteral("customers") : activeScreen();
    const bool changed = key != m_key;
    m_key = key;
    // The wording is refreshed on every call, even with the same key; only the reload depends on a
    // change.
    m_labels = parties::labelsFor(key);
    m_title->setText(m_labels.plural);
    searchField()->setPlaceholderText(m_labels.searchHint);
    m_create->setText(m_labels.createButton);
    m_form->setLabels(m_labels);
    showCounts();
    // The open menu and the page number belong to the old list. Going from page 3 of customers to
    // vendors therefore starts at page 1 with the menu closed. Unrelated input changes leave the
    // user's page alone.
    if (changed) {
        closeMenu();
        records()->setPage(1);
        load();
    }
}

// Also runs from applyScreenKey() before the new load, so the new wording appears at once with the
// count still held.
void CustomerDashboard::showCounts()
{
    ListScreen::showCounts();
    const QString count = records()->countText();
    m_tabs[0]->setText(m_labels.firstTab + QLatin1Char(' ') + count);
    m_summary->setText(m_labels.plural + QLatin1Char(' ') + count);
}

void CustomerDashboard::setSaving(bool saving)
{
    // The base state and the drawer have to change together: save() checks isSaving(), while the
    // drawer shows the same state to the user.
    ListScreen::setSaving(saving);
    m_drawer->setSaving(saving);
}

} // namespace qv
