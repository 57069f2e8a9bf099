// The dashboard tab: the summary cards, the two graphs and the accounts with their menu access.
#include "admin/AdminDashboard.h"
#include "admin/AdminWidgets.h"

#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/Pager.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "service/AdminApi.h"
#include "service/ApiError.h"
#include "session/AuthStore.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

namespace {

// Model indexes of the columns, left to right. The list given to setColumns in buildUsersPanel
// must keep this order, because delegates, check boxes, buttons and widths are placed through
// these names.
enum UserColumn { UserCol, MemberCol, StatusCol, DataCol, MenuCol, RevenueCol, RegisteredCol, LastLoginCol, ActionsCol };
constexpr int kMenuWidth = 290; // two columns of menu check boxes
constexpr int kActionsWidth = 140; // the cell's padding leaves the buttons 120 px
// One menu check box with its share of the spacing: showUserWidgets gives a box a minimum height
// of 22 px and the grid puts 2 px between boxes. fitUsersTable multiplies this by the boxes per
// column to reserve the cell's height, so the three values belong together.
constexpr int kMenuRowHeight = 24;

// The fixed columns' widths. In a narrow window (1024 px) the menu boxes stand in one column, the
// data counts go under the user and the last sign-in under the registration, so that the whole row,
// its buttons last, fits without scrolling sideways.
struct UserColumnWidths {
    // A width of 0 means that the column is hidden; fitUsersTable reads it that way. The user
    // column has no entry because it takes what the others leave.
    int member, status, data, menu, revenue, registered, lastLogin, actions;
};
constexpr UserColumnWidths kWide{124, 76, 112, kMenuWidth, 100, 110, 110, kActionsWidth};
// Data and last login are 0 and so hidden. The rest add up to 766 px, and what the table has
// beyond that goes to the user column. Registered grows from 110 to 150 px because its cell then
// carries the last sign-in as well.
constexpr UserColumnWidths kNarrow{124, 80, 0, 172, 100, 150, 0, kActionsWidth};
constexpr int kNarrowTable = 1120; // below this table width the narrow layout applies

// The text goes in as HTML without escaping, so that callers can pass markup such as the result of
// dateTimeHtml. Plain text from a record has to be escaped before it comes here.
QString muted(const QString& text) { return QStringLiteral("<span style=\"color:#64748b;\">%1</span>").arg(text); }

// Gives 0 when the id is missing or is not a whole JSON number; an id sent as a string also reads
// as 0.
qint64 idOf(const QJsonObject& o) { return o.value(QLatin1String("id")).toInteger(); }

// The status pill (its text never breaks) over the role.
QString statusCell(const QJsonObject& u)
{
    // A missing flag counts as inactive. The four values go into one arg() call, which fills the
    // places in a single pass, so a "%1" inside a role would stay as it is.
    const bool active = u.value(QLatin1String("isActive")).toBool();
    return QStringLiteral("<span style=\"background:%1;color:%2;font-weight:600;white-space:nowrap;\">&nbsp;%3&nbsp;</span><br><span style=\"color:#64748b;\">%4</span>")
        .arg(active ? QStringLiteral("#e1f7ec") : QStringLiteral("#fff1bf"), active ? QStringLiteral("#0a7a48") : QStringLiteral("#7c5700"),
             active ? QStringLiteral("active") : QStringLiteral("inactive"), u.value(QLatin1String("role")).toString().toHtmlEscaped());
}

} // namespace

// 0 stands for no session. showUserRow and askDeleteUser compare it with a row's id to keep
// administrators from deactivating or deleting the account they are using.
qint64 AdminDashboard::signedInId() const { return m_auth ? idOf(m_auth->user()) : 0; }

// Builds the tab from top to bottom and ends with showSummary, which writes to the loading label,
// the cards and both graphs. That call therefore has to stay after buildGraphs and the card loop.
QWidget* AdminDashboard::buildDashboardTab()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 8, 8);
    column->setSpacing(14);
    m_summaryLoadingLabel = roleLabel(QStringLiteral("Loading admin dashboard..."), "muted", page);
    column->addWidget(m_summaryLoadingLabel);
    auto* cards = new QGridLayout;
    cards->setSpacing(12);
    // The titles double as keys: m_cards, the tooltips below and showSummary look the cards up by
    // these exact texts. A title changed here alone would make showSummary dereference a null
    // card.
    const QList<QPair<QString, MetricCard::Tone>> specs{
        {QStringLiteral("Total Users"), MetricCard::Tone::Blue},   {QStringLiteral("Active Users"), MetricCard::Tone::Green},
        {QStringLiteral("Inactive Users"), MetricCard::Tone::Amber}, {QStringLiteral("Revenue"), MetricCard::Tone::Blue},
        {QStringLiteral("Rewards Paid"), MetricCard::Tone::Green}, {QStringLiteral("Invoices"), MetricCard::Tone::Neutral},
        {QStringLiteral("Customers"), MetricCard::Tone::Neutral}};
    // What each figure counts, in the words of the lists beside it.
    const QHash<QString, QString> counts{
        {QStringLiteral("Total Users"), QStringLiteral("Every account in the users list below, administrators included.")},
        {QStringLiteral("Active Users"), QStringLiteral("Accounts of the users list that may sign in.")},
        {QStringLiteral("Inactive Users"), QStringLiteral("Accounts of the users list made inactive.")},
        {QStringLiteral("Revenue"), QStringLiteral("Sales of every account at their taxable value (GST apart): billing documents other than quotations, cancelled ones left out.")},
        {QStringLiteral("Rewards Paid"), QStringLiteral("Every reward paid to the sales team. Click to open the rewards.")},
        {QStringLiteral("Invoices"), QStringLiteral("Billing documents of every account other than quotations, as the users' \"invoices\" count them.")},
        {QStringLiteral("Customers"), QStringLiteral("Customers and vendors of every account, as the customer directory lists them. Click to open it.")}};
    for (int i = 0; i < specs.size(); ++i) {
        auto* card = new MetricCard(specs[i].first, QStringLiteral("0"), specs[i].second, page);
        m_cards.insert(specs[i].first, card);
        // Four cards to a row: the seventh, Customers, has i = 6 and lands in row 1, column 2.
        cards->addWidget(card, i / 4, i % 4);
        card->setToolTip(counts.value(specs[i].first));
        if (specs[i].first == QLatin1String("Rewards Paid") || specs[i].first == QLatin1String("Customers")) {
            card->setCursor(Qt::PointingHandCursor);
            // The two clickable cards report their events to the dashboard's event filter; nothing
            // is connected to the card itself.
            card->installEventFilter(this);
        }
    }
    column->addLayout(cards);
    column->addWidget(buildGraphs(page));
    column->addWidget(buildUsersPanel(page));
    column->addStretch(1);
    showSummary();
    return page;
}

// The graphs start without entries. They are kept in members because showSummary hands them the
// trends whenever the summary changes.
QWidget* AdminDashboard::buildGraphs(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    m_revenueGraph = new BarGraph(BarGraph::Kind::Money, QColor(0x2f, 0x56, 0xf5), QColor(0x7a, 0xa2, 0xff), row);
    m_userGraph = new BarGraph(BarGraph::Kind::Count, QColor(0x11, 0xb8, 0x64), QColor(0x88, 0xdf, 0xad), row);
    const QList<QPair<QString, BarGraph*>> panels{{QStringLiteral("Revenue Last 7 Days"), m_revenueGraph}, {QStringLiteral("New Users Last 7 Days"), m_userGraph}};
    for (const auto& [title, graph] : panels) {
        auto* card = new Card(row);
        card->body()->addWidget(roleLabel(QStringLiteral("Graph"), "eyebrow", card));
        card->body()->addWidget(roleLabel(title, "subheading", card));
        card->body()->addWidget(graph);
        h->addWidget(card, 1);
    }
    return row;
}

// Creates the list head, the sales member form, the table and the footer, but no rows. The check
// boxes and buttons come later from showUserWidgets, once loadUsers has an answer.
QWidget* AdminDashboard::buildUsersPanel(QWidget* parent)
{
    auto* card = new Card(parent);
    QHBoxLayout* head = listHead(m_users, card, QStringLiteral("User Control"), QStringLiteral("All Users"),
                                 QStringLiteral("Search users, company, email, phone..."), &AdminDashboard::loadUsers);
    card->body()->addLayout(head);
    card->body()->addWidget(roleLabel(QStringLiteral("Sales Team"), "eyebrow", card));
    card->body()->addWidget(roleLabel(QStringLiteral("Add Sales Team Member"), "subheading", card));
    auto* form = new SalesMemberForm(card);
    m_memberForms << form;
    // The form emits this after its own checks have passed, so addMember starts from a filled name
    // and an email that is either empty or well formed.
    connect(form, &SalesMemberForm::addRequested, this, [this, form] { addMember(form); });
    card->body()->addWidget(form);

    m_users.table = new RecordTable(card);
    // Fixed columns sized to their contents, so that the user column keeps the rest.
    const auto userCell = [this](const QJsonObject& u) {
        // The layout flag is read each time the cell's text is asked for, so one column definition
        // serves both layouts. After the flag changes the table has to be refreshed, which
        // fitUsersTable does.
        if (!m_usersNarrow)
            return adminui::userCell(u);
        const auto n = [&u](const char* f) { return QString::number(u.value(QLatin1String(f)).toInteger()); };
        return adminui::userCell(u) + QStringLiteral("<br>")
            + muted(QStringLiteral("%1 invoices · %2 customers · %3 items").arg(n("invoiceCount"), n("customerCount"), n("itemCount")));
    };
    // In the narrow layout this cell takes over the text of the hidden Last Login column, with the
    // same "Never" for an account without a sign-in time.
    const auto registeredCell = [this](const QJsonObject& u) {
        const QString registered = adminui::dateTimeHtml(u.value(QLatin1String("createdAt")), QStringLiteral("Not available"));
        if (!m_usersNarrow)
            return registered;
        return registered + QStringLiteral("<br>")
            + muted(QStringLiteral("Last login: ") + adminui::dateTimeHtml(u.value(QLatin1String("lastLoginAt")), QStringLiteral("Never")));
    };
    // Menu Access and the last column have no text function: their cells are covered by the
    // widgets that showUserWidgets places. The widths given here are those of the wide layout, and
    // fitUsersTable replaces them when the table is narrow.
    m_users.table->setColumns({htmlColumn(QStringLiteral("User"), userCell), htmlColumn(QStringLiteral("Sales Member"), &adminui::salesMemberCell, 124),
                               htmlColumn(QStringLiteral("Status"), &statusCell, 76), htmlColumn(QStringLiteral("Data"), &adminui::dataCell, 112),
                               TableColumn{QStringLiteral("Menu Access"), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, kMenuWidth},
                               htmlColumn(QStringLiteral("Revenue"), [](const QJsonObject& u) { return QStringLiteral("<b>%1</b>").arg(formatRupees(u.value(QLatin1String("revenue")))); }, 100),
                               htmlColumn(QStringLiteral("Registered"), registeredCell, 110),
                               htmlColumn(QStringLiteral("Last Login"), [](const QJsonObject& u) { return adminui::dateTimeHtml(u.value(QLatin1String("lastLoginAt")), QStringLiteral("Never")); }, 110),
                               TableColumn{QString(), QString(), {}, Qt::AlignLeft | Qt::AlignVCenter, kActionsWidth}});
    for (int c : {UserCol, MemberCol, StatusCol, DataCol, RevenueCol, RegisteredCol, LastLoginCol})
        m_users.table->setColumnDelegate(c, new RichTextDelegate(m_users.table->view()));
    // Kept in a member because the needed height depends on the layout. The 150 px hold until
    // fitUsersTable works out the real size.
    m_menuCell = new ReservedCellDelegate(QSize(kMenuWidth, 150), m_users.table->view());
    m_users.table->setColumnDelegate(MenuCol, m_menuCell);
    m_users.table->setColumnDelegate(ActionsCol, new ReservedCellDelegate(QSize(kActionsWidth, 76), m_users.table->view()));
    m_users.table->setHeightFitsRows(true);
    // The narrowest fixed column is 76 px wide, so this floor does not touch the fixed widths.
    m_users.table->view()->horizontalHeader()->setMinimumSectionSize(60);
    m_users.table->installEventFilter(this); // its width chooses the column widths
    card->body()->addWidget(m_users.table);
    card->body()->addLayout(footerRow(m_users));
    showFooter(m_users, QStringLiteral("Users"));
    return card;
}

// The previous figures stay on screen during the request and after a failure, because m_summary is
// replaced on success alone. Both callbacks take the dashboard as context: they run in its thread
// and are dropped if it is destroyed first.
void AdminDashboard::loadSummary()
{
    m_summaryLoading = true;
    setErrorText(QString());
    showSummary();
    admin::getAdminSummary()
        .then(this,
              [this](const QJsonObject& answer) {
                  m_summary = answer;
                  m_summaryLoading = false;
                  showSummary();
              })
        .onFailed(this, [this](const ApiError& error) {
            m_summaryLoading = false;
            setErrorText(error.message());
            showSummary();
        });
}

// Redraws everything from m_summary and m_summaryLoading, so it can be called at any time after
// the tab is built. Before the first answer m_summary is empty, the counts read 0 and the graphs
// get empty arrays.
void AdminDashboard::showSummary()
{
    m_summaryLoadingLabel->setVisible(m_summaryLoading);
    const QJsonObject s = m_summary.value(QLatin1String("summary")).toObject();
    const auto count = [&s](const char* key) { return QString::number(s.value(QLatin1String(key)).toInteger()); };
    m_cards.value(QStringLiteral("Total Users"))->setValue(count("totalUsers"));
    m_cards.value(QStringLiteral("Active Users"))->setValue(count("activeUsers"));
    m_cards.value(QStringLiteral("Inactive Users"))->setValue(count("inactiveUsers"));
    m_cards.value(QStringLiteral("Revenue"))->setValue(formatRupees(qv::toNumber(s.value(QLatin1String("totalRevenue")))));
    m_cards.value(QStringLiteral("Revenue"))->setHint(QStringLiteral("+ %1 GST").arg(formatRupees(qv::toNumber(s.value(QLatin1String("totalGstCollected"))))));
    m_cards.value(QStringLiteral("Rewards Paid"))->setValue(formatRupees(qv::toNumber(s.value(QLatin1String("totalRewardsPaid")))));
    m_cards.value(QStringLiteral("Invoices"))->setValue(count("totalInvoices"));
    m_cards.value(QStringLiteral("Customers"))->setValue(count("totalCustomers"));
    // The trends lie beside the "summary" object in the answer, not inside it, hence m_summary
    // instead of s.
    m_revenueGraph->setEntries(m_summary.value(QLatin1String("revenueTrend")).toArray());
    m_userGraph->setEntries(m_summary.value(QLatin1String("userTrend")).toArray());
}

// Requests the current page with the text of the search field. A failure leaves m_users.rows and
// the row widgets as they were, so the earlier page can still be used.
void AdminDashboard::loadUsers()
{
    m_users.loading = true;
    setErrorText(QString());
    m_users.table->setLoading(true, QStringLiteral("Loading users..."));
    m_users.latest.run(
        this, admin::listAdminUsers(m_users.page, kPageSize, m_users.search->text()),
        [this](const QJsonObject& answer) {
            applyPage(m_users, answer, "users");
            m_users.loading = false;
            m_users.table->setLoading(false);
            // The records must be in the table before showUserWidgets runs, since it attaches
            // widgets to the indexes of these rows.
            m_users.table->setRecords(m_users.rows);
            showUserWidgets();
            showFooter(m_users, QStringLiteral("Users"));
        },
        [this](const ApiError& error) {
            m_users.loading = false;
            m_users.table->setLoading(false);
            setErrorText(error.message());
        });
}

// Null for a row outside the table or an unknown key. The two button lookups below likewise give
// null for a row that does not exist.
QCheckBox* AdminDashboard::menuBox(int row, const QString& key) const { return row >= 0 && row < m_menuBoxes.size() ? m_menuBoxes[row].value(key) : nullptr; }
QPushButton* AdminDashboard::statusButton(int row) const { return m_statusButtons.value(row); }
QPushButton* AdminDashboard::deleteButton(int row) const { return m_deleteButtons.value(row); }

// False while there is no table yet. A table of 1119 px is narrow, one of 1120 px is wide.
bool AdminDashboard::usersTableNarrow() const { return m_users.table && m_users.table->width() < kNarrowTable; }

// Applies the layout that suits the table's present width. It can be repeated without harm: widths
// that already fit are skipped and the boxes return to the same places. The table and m_menuCell
// must exist.
void AdminDashboard::fitUsersTable()
{
    const bool narrow = usersTableNarrow();
    const bool changed = narrow != m_usersNarrow;
    // Set before the refresh below, because the user and registered cells read this flag while
    // they produce their text.
    m_usersNarrow = narrow;
    const UserColumnWidths& w = narrow ? kNarrow : kWide;
    QTableView* view = m_users.table->view();
    QHeaderView* header = view->horizontalHeader();
    const QList<QPair<int, int>> widths{{MemberCol, w.member},       {StatusCol, w.status},         {DataCol, w.data},
                                        {MenuCol, w.menu},           {RevenueCol, w.revenue},       {RegisteredCol, w.registered},
                                        {LastLoginCol, w.lastLogin}, {ActionsCol, w.actions}};
    for (const auto& [column, width] : widths) {
        // Showing the column comes before the size check, since a hidden section reports a size of
        // 0 and would look as if it needed resizing.
        view->setColumnHidden(column, width == 0);
        if (width > 0 && header->sectionSize(column) != width)
            header->resizeSection(column, width);
    }
    if (changed)
        m_users.table->refresh(); // the cells that carry the hidden columns' texts
    const int keys = int(adminui::menuKeys().size());
    // One column of boxes when narrow, otherwise two with the first rounded up: nine keys would
    // stand as 5 and 4. The reserved height is then 5 * 24 + 8 = 128 px against 9 * 24 + 8 = 224
    // px in one column; the 8 covers the grid's margins of 4 px above and below.
    const int perColumn = narrow ? keys : (keys + 1) / 2;
    m_menuCell->setSize(QSize(w.menu, perColumn * kMenuRowHeight + 8));
    for (QGridLayout* grid : std::as_const(m_menuGrids)) {
        // The boxes are collected first because moving one takes its item out of the grid and
        // appends it again, which shifts the indexes itemAt uses. After a full pass the items are
        // back in key order, ready for the next change of layout.
        const QList<QWidget*> boxes = [grid] {
            QList<QWidget*> out;
            for (int i = 0; i < grid->count(); ++i)
                out << grid->itemAt(i)->widget();
            return out;
        }();
        // With 5 boxes per column, box 6 goes to row 1 of the second column; with 9 per column it
        // goes to row 6 of the first.
        for (int i = 0; i < boxes.size(); ++i)
            grid->addWidget(boxes[i], i % perColumn, i / perColumn); // moves it
    }
    // Comes last, because row heights depend on the column widths, the refreshed texts and the
    // menu cell's size set above.
    m_users.table->view()->resizeRowsToContents();
}

// The Menu Access check boxes and the row's buttons, placed over their cells.
void AdminDashboard::showUserWidgets()
{
    // These lists are indexed by table row and point to widgets the view owns. They are emptied
    // together and refilled in row order, so that an index means the same row in each of them.
    m_menuGrids.clear();
    m_menuBoxes.clear();
    m_statusButtons.clear();
    m_deleteButtons.clear();
    QTableView* view = m_users.table->view();
    for (int row = 0; row < m_users.rows.size(); ++row) {
        // Created without a parent because setIndexWidget hands it to the view, which then owns
        // and deletes it. The same holds for the actions widget below.
        auto* boxes = new QWidget;
        auto* grid = new QGridLayout(boxes);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setSpacing(2);
        QHash<QString, QCheckBox*> byKey;
        const QList<adminui::MenuKey>& keys = adminui::menuKeys();
        const int perColumn = int(keys.size() + 1) / 2; // two columns
        for (int i = 0; i < keys.size(); ++i) {
            auto* box = new QCheckBox(keys[i].label, boxes);
            // clicked is emitted for a user's click but not for setChecked, so showUserRow can set
            // the ticks without starting a save. The captured row stays right because the boxes
            // are built anew for each loaded page.
            connect(box, &QCheckBox::clicked, this, [this, row, key = keys[i].key] { toggleMenu(row, key); });
            box->setMinimumHeight(kMenuRowHeight - 2);
            grid->addWidget(box, i % perColumn, i / perColumn);
            byKey.insert(keys[i].key, box);
        }
        m_menuBoxes << byKey;
        m_menuGrids << grid;
        view->setIndexWidget(m_users.table->viewIndex(row, MenuCol), boxes);
        auto* actions = new QWidget;
        auto* v = new QVBoxLayout(actions);
        v->setContentsMargins(0, 4, 0, 4);
        auto* status = new QPushButton(actions);
        status->setProperty("variant", "secondary");
        status->setProperty("buttonSize", "small");
        auto* remove = new QPushButton(actions);
        remove->setProperty("variant", "danger");
        remove->setProperty("buttonSize", "small");
        connect(status, &QPushButton::clicked, this, [this, row] { toggleStatus(row); });
        connect(remove, &QPushButton::clicked, this, [this, row] { askDeleteUser(row); });
        v->addWidget(status);
        v->addWidget(remove);
        m_statusButtons << status;
        m_deleteButtons << remove;
        view->setIndexWidget(m_users.table->viewIndex(row, ActionsCol), actions);
        // Needs this row's boxes and both buttons in their lists already, so it follows the
        // appends above.
        showUserRow(row);
    }
    fitUsersTable();
}

// Brings a row's boxes and buttons in line with its record and with the saves under way. The
// handlers call it before a request to lock the controls and after a failure to restore them.
void AdminDashboard::showUserRow(int row)
{
    if (row < 0 || row >= m_menuBoxes.size())
        return;
    const QJsonObject user = m_users.rows.at(row).toObject();
    const qint64 id = idOf(user);
    const bool admin = adminui::isAdminAccount(user);
    const QStringList granted = adminui::effectivePermissions(user);
    // Saves under way are remembered by account id and not by row, so the right row is locked even
    // when the list has been reloaded in the meantime.
    const bool savingMenus = m_permissionsSaving && *m_permissionsSaving == id;
    for (auto it = m_menuBoxes[row].begin(); it != m_menuBoxes[row].end(); ++it) {
        // An administrator's boxes are ticked and locked, as that account holds every key. For
        // other accounts the ticks follow the saved list or the assumed one.
        it.value()->setChecked(admin || granted.contains(it.key()));
        it.value()->setEnabled(!admin && !savingMenus);
    }
    const bool savingStatus = m_statusSaving && *m_statusSaving == id;
    const bool deleting = m_deleting && *m_deleting == id;
    const bool self = id == signedInId();
    QPushButton* status = m_statusButtons[row];
    status->setText(savingStatus ? QStringLiteral("Saving...")
                                 : user.value(QLatin1String("isActive")).toBool() ? QStringLiteral("Make Inactive") : QStringLiteral("Make Active"));
    // Your own account can be neither deactivated nor deleted from here. A status change or
    // deletion in progress locks both buttons, so that the two requests cannot overlap for one
    // account.
    status->setEnabled(!self && !savingStatus && !deleting);
    m_deleteButtons[row]->setText(deleting ? QStringLiteral("Deleting...") : QStringLiteral("Delete"));
    m_deleteButtons[row]->setEnabled(!self && !savingStatus && !deleting);
}

// Saves the complete new list, not just the key that changed. The list is worked out from the
// stored record, not from the boxes on screen.
void AdminDashboard::toggleMenu(int row, const QString& key)
{
    if (row < 0 || row >= m_users.rows.size())
        return;
    const QJsonObject user = m_users.rows.at(row).toObject();
    if (adminui::isAdminAccount(user))
        return;
    const std::optional<QStringList> next = adminui::toggledPermissions(user, key);
    if (!next) {
        setErrorText(QStringLiteral("Select at least one menu for the user."));
        // The clicked box has already changed its own state, so redrawing the row from the record
        // puts the refused tick back.
        showUserRow(row);
        return;
    }
    const qint64 id = idOf(user);
    m_permissionsSaving = id;
    setErrorText(QString());
    // Called after m_permissionsSaving is set, so that this user's boxes stay disabled until the
    // answer arrives.
    showUserRow(row);
    admin::setUserMenuPermissions(id, *next)
        .then(this,
              [this, id](const QJsonObject& answer) {
                  m_permissionsSaving.reset();
                  // The account is searched by id because its row may have changed while the
                  // request ran; if it has left the page, nothing is updated.
                  for (int r = 0; r < m_users.rows.size(); ++r) {
                      QJsonObject u = m_users.rows.at(r).toObject();
                      if (idOf(u) != id)
                          continue;
                      // Stores the list the server returned instead of the one sent, so the ticks
                      // show what was really saved and the next toggle starts from it.
                      u.insert(QStringLiteral("menuPermissions"), answer.value(QLatin1String("user")).toObject().value(QLatin1String("menuPermissions")));
                      m_users.rows.replace(r, u);
                      showUserRow(r);
                  }
              })
        .onFailed(this, [this, row](const ApiError& error) {
            m_permissionsSaving.reset();
            setErrorText(error.message());
            showUserRow(row);
        });
}

// Sends the opposite of the stored flag. On success both the summary and the list are reloaded:
// the active and inactive counts change, and the rebuilt row gets its new pill and button text.
void AdminDashboard::toggleStatus(int row)
{
    if (row < 0 || row >= m_users.rows.size())
        return;
    const QJsonObject user = m_users.rows.at(row).toObject();
    m_statusSaving = idOf(user);
    setErrorText(QString());
    showUserRow(row);
    admin::setUserStatus(idOf(user), !user.value(QLatin1String("isActive")).toBool())
        .then(this,
              [this](const QJsonObject&) {
                  m_statusSaving.reset();
                  loadSummary();
                  loadUsers();
              })
        .onFailed(this, [this, row](const ApiError& error) {
            m_statusSaving.reset();
            setErrorText(error.message());
            showUserRow(row);
        });
}

// Deletion takes two steps: this method refuses the signed-in account and asks, and deleteUser
// sends the request after confirmation.
void AdminDashboard::askDeleteUser(int row)
{
    if (row < 0 || row >= m_users.rows.size())
        return;
    const QJsonObject user = m_users.rows.at(row).toObject();
    if (idOf(user) == signedInId()) {
        setErrorText(QStringLiteral("You cannot delete your own admin account."));
        return;
    }
    // The record is captured by value, so the account named in the question is the one deleted
    // even if the list changes while the question is open.
    confirmAction(this, adminui::deleteUserQuestion(user), [this, user] { deleteUser(user); });
}

void AdminDashboard::deleteUser(const QJsonObject& user)
{
    m_deleting = idOf(user);
    setErrorText(QString());
    // There is no row number here, so all rows are redrawn; the one whose id matches m_deleting
    // shows "Deleting...".
    for (int r = 0; r < m_users.rows.size(); ++r)
        showUserRow(r);
    admin::deleteUser(idOf(user))
        .then(this,
              [this](const QJsonObject&) {
                  m_deleting.reset();
                  // The last row of a later page is gone, so that page would come back empty. With
                  // one user left on page 3, the list goes to page 2. On page 1 the same page is
                  // simply loaded again.
                  if (m_users.rows.size() == 1 && m_users.page > 1) {
                      setPage(m_users, m_users.page - 1);
                      loadSummary();
                  } else {
                      loadSummary();
                      loadUsers();
                  }
              })
        .onFailed(this, [this](const ApiError& error) {
            m_deleting.reset();
            setErrorText(error.message());
            for (int r = 0; r < m_users.rows.size(); ++r)
                showUserRow(r);
        });
}

} // namespace qv
