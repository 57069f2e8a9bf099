/*
 * Builds the admin console: a top bar, a row of tab buttons and a stack of scrollable pages, with
 * one error line shared by them all. chooseTab() switches the page and fetches a tab's data when
 * it has none yet, while the summary and the users are requested at once. The paged lists share
 * one path: a search or pager click changes the page held in a PagedList, the list's load method
 * asks for it, and applyPage() stores the answer for the table and footer. A list has to pass
 * through wireList() before its footer is laid out or shown.
 */
#include "admin/AdminDashboard.h"

#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/Pager.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "session/AuthStore.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

// The order has to match the list of pages in the constructor, which pairs them by position. The
// keys are also compared as text in chooseTab() and the methods that check the chosen tab.
const QList<QPair<QString, QString>> kTabs{{QStringLiteral("dashboard"), QStringLiteral("Dashboard")},
                                           {QStringLiteral("customers"), QStringLiteral("Customers")},
                                           {QStringLiteral("sales-team"), QStringLiteral("Sales Team")},
                                           {QStringLiteral("rewards"), QStringLiteral("Rewards")},
                                           {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp CSV")}};

} // namespace

AdminDashboard::AdminDashboard(const ViewContext& context, QWidget* parent)
    : ScreenView(parent)
    , m_auth(context.auth)
{
    setObjectName(QStringLiteral("adminDashboard"));
    // The page background of every screen (the console has no workspace frame to give it).
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, QColor(0xF4, 0xF6, 0xFB));
    setPalette(canvas);
    // Without this a child widget does not paint the window colour of its palette.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 12);
    column->setSpacing(10);
    column->addWidget(buildTopBar());
    column->addWidget(buildTabRow());
    m_error = new MessageLine(this);
    m_error->setObjectName(QStringLiteral("adminError"));
    column->addWidget(m_error);
    m_stack = new QStackedWidget(this);
    // Page i belongs to kTabs[i], so a new tab needs an entry in both lists at the same position.
    const QList<QWidget*> pages{buildDashboardTab(), buildCustomersTab(), buildSalesTeamTab(), buildRewardsTab(), buildWhatsAppTab()};
    for (int i = 0; i < pages.size(); ++i) {
        m_tabIndex.insert(kTabs[i].first, m_stack->addWidget(scrolled(pages[i])));
    }
    column->addWidget(m_stack, 1);
    // Needs the finished stack and m_tabIndex, because a key that is not in the index is ignored.
    chooseTab(QStringLiteral("dashboard"));
    loadSummary();
    loadUsers();
}

QWidget* AdminDashboard::buildTopBar()
{
    auto* bar = new QFrame(this);
    bar->setProperty("role", "card");
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(roleLabel(QStringLiteral("Super User"), "eyebrow", bar));
    titles->addWidget(roleLabel(QStringLiteral("Admin Dashboard"), "heading", bar));
    // Read once, when the bar is built, so a later change of the user does not show here. Without
    // a session the object is empty and no name follows the text; without a full name the email
    // stands in.
    const QJsonObject user = m_auth ? m_auth->user() : QJsonObject();
    const QString name = user.value(QLatin1String("fullName")).toString();
    titles->addWidget(roleLabel(QStringLiteral("Signed in as ") + (name.isEmpty() ? user.value(QLatin1String("email")).toString() : name), "muted", bar));
    h->addLayout(titles, 1);
    m_logout = new QPushButton(QStringLiteral("Logout"), bar);
    m_logout->setProperty("variant", "secondary");
    connect(m_logout, &QPushButton::clicked, this, [this] {
        if (m_auth)
            m_auth->logout();
    });
    h->addWidget(m_logout, 0, Qt::AlignTop);
    return bar;
}

QWidget* AdminDashboard::buildTabRow()
{
    QHBoxLayout* h = tabBarRow(this);
    // The layout already sits on the bar, so the bar is reached as its parent widget.
    QWidget* bar = h->parentWidget();
    bar->setAccessibleName(QStringLiteral("Admin menu"));
    for (const auto& [key, label] : kTabs) {
        QPushButton* b = qv::tabButton(label, bar);
        b->setObjectName(QStringLiteral("adminTab-") + key);
        // `k = key` gives each button its own copy of the key, which it still needs after the loop
        // has ended.
        connect(b, &QPushButton::clicked, this, [this, k = key] { chooseTab(k); });
        m_tabButtons.insert(key, b);
        h->addWidget(b);
    }
    // The stretch in this outer row takes up the spare width, so the bar stays at the left in its
    // own size.
    auto* row = new QWidget(this);
    auto* outer = new QHBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bar);
    outer->addStretch(1);
    return row;
}

QWidget* AdminDashboard::scrolled(QWidget* page)
{
    auto* area = new QScrollArea(this);
    // Lets the page follow the width of the window; otherwise it would keep its own size inside
    // the area.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    // The console's own background shows through (setWidget makes the page fill its own).
    page->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

void AdminDashboard::chooseTab(const QString& key)
{
    if (!m_tabIndex.contains(key))
        return;
    // Set before any load starts, since rewardsTabChosen() and the list handlers read it to decide
    // whether a list is on show.
    m_tab = key;
    for (auto it = m_tabButtons.begin(); it != m_tabButtons.end(); ++it)
        setStyleProperty(it.value(), "active", it.key() == key);
    m_stack->setCurrentIndex(m_tabIndex.value(key));
    // The test is for rows, not for an earlier request, so an empty directory or a failed load is
    // asked for again on each visit.
    if (key == QLatin1String("customers") && m_customers.rows.isEmpty())
        loadCustomers();
    // One load serves both tabs: once m_team has entries, going from one to the other sends no new
    // request.
    if ((key == QLatin1String("rewards") || key == QLatin1String("sales-team")) && m_team.isEmpty())
        loadRewards();
}

bool AdminDashboard::rewardsTabChosen() const { return m_tab == QLatin1String("rewards") || m_tab == QLatin1String("sales-team"); }

QString AdminDashboard::errorText() const { return m_error->errorText(); }

void AdminDashboard::setErrorText(const QString& text)
{
    if (text.isEmpty())
        m_error->clear();
    else
        m_error->showError(text);
}

// The connections keep a reference to `list`, so it has to be a member that lives as long as the
// dashboard, not a local variable.
void AdminDashboard::wireList(PagedList& list, QWidget* parent, const QString& placeholder, void (AdminDashboard::*load)())
{
    list.search = new QLineEdit(parent);
    list.search->setPlaceholderText(placeholder);
    list.search->setClearButtonEnabled(true);
    list.quiet = new QTimer(this);
    list.quiet->setSingleShot(true);
    list.quiet->setInterval(kQuietMs);
    // Each change restarts the single-shot timer, so quick typing leads to one request, kQuietMs
    // after the last key.
    connect(list.search, &QLineEdit::textChanged, list.quiet, qOverload<>(&QTimer::start));
    connect(list.quiet, &QTimer::timeout, this, [this, &list, load] {
        // A new search may have fewer pages than the one shown, so it starts from the first. The
        // page is reset even when the list's tab is hidden and nothing is loaded.
        list.page = 1;
        if (&list == &m_users || (&list == &m_customers && m_tab == QLatin1String("customers")) || (&list == &m_rewards && rewardsTabChosen()))
            (this->*load)();
    });
    list.footer = roleLabel(QString(), nullptr, parent);
    list.footer->setStyleSheet(QStringLiteral("font-weight: 600;"));
    list.pager = new Pager(parent);
    // On page 1 this gives max(1, 0) = 1, which setPage() sees as no change, so no request is
    // sent.
    connect(list.pager, &Pager::previousRequested, this, [this, &list] { setPage(list, std::max(1, list.page - 1)); });
    connect(list.pager, &Pager::nextRequested, this, [this, &list] { setPage(list, std::min(list.totalPages, list.page + 1)); });
}

void AdminDashboard::setPage(PagedList& list, int page)
{
    if (page == list.page)
        return;
    // Moved before the answer arrives, so two quick clicks on "next" from page 2 ask for 3 and
    // then 4. applyPage() later puts in the page the service reports.
    list.page = page;
    if (&list == &m_users)
        loadUsers();
    else if (&list == &m_customers && m_tab == QLatin1String("customers"))
        loadCustomers();
    else if (&list == &m_rewards && rewardsTabChosen())
        loadRewards();
}

void AdminDashboard::applyPage(PagedList& list, const QJsonObject& answer, const char* key)
{
    const QJsonObject paging = answer.value(QLatin1String("pagination")).toObject();
    list.rows = answer.value(QLatin1String(key)).toArray();
    list.page = std::max(1, paging.value(QLatin1String("page")).toInt(list.page));
    list.total = paging.value(QLatin1String("total")).toInt();
    // At least 1 even for an empty list. With 0, "next" on page 1 would compute min(0, 2) = 0 and
    // ask for page 0.
    list.totalPages = std::max(1, paging.value(QLatin1String("totalPages")).toInt(1));
    list.loaded = true;
}

QHBoxLayout* AdminDashboard::listHead(PagedList& list, QWidget* parent, const QString& eyebrow, const QString& title,
                                      const QString& placeholder, void (AdminDashboard::*load)())
{
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(roleLabel(eyebrow, "eyebrow", parent));
    titles->addWidget(roleLabel(title, "heading", parent));
    head->addLayout(titles, 1);
    // Creates list.search, which the lines below use. The returned layout belongs to nobody until
    // the caller adds it to another.
    wireList(list, parent, placeholder, load);
    list.search->setMinimumWidth(320);
    head->addWidget(list.search, 0, Qt::AlignBottom);
    return head;
}

QHBoxLayout* AdminDashboard::footerRow(PagedList& list)
{
    auto* row = new QHBoxLayout;
    row->addWidget(list.footer);
    row->addStretch(1);
    row->addWidget(list.pager);
    return row;
}

// Shows what the list holds at the moment, so call it after applyPage().
void AdminDashboard::showFooter(PagedList& list, const QString& noun)
{
    list.footer->setText(noun + QLatin1Char(' ') + QString::number(list.total));
    list.pager->setPage(list.page, list.totalPages);
}

void AdminDashboard::resizeEvent(QResizeEvent* event)
{
    ScreenView::resizeEvent(event);
    // At 1099 pixels the paired parts of a page stack up; at 1100 they stand side by side.
    const auto direction = width() < 1100 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // A narrow window keeps its width for the lists.
    const int side = width() < 1100 ? 12 : 24;
    layout()->setContentsMargins(side, 18, side, 12);
    for (QBoxLayout* sides : m_sides)
        sides->setDirection(direction);
    // Beside its list a form is held to 420 pixels; stacked, QWIDGETSIZE_MAX lifts the limit so it
    // can use the full width.
    for (QWidget* form : m_sideForms)
        form->setMaximumWidth(direction == QBoxLayout::LeftToRight ? 420 : QWIDGETSIZE_MAX);
}

bool AdminDashboard::eventFilter(QObject* watched, QEvent* event)
{
    // The table pointer is tested first, since events may come through before the users table
    // exists.
    if (event->type() == QEvent::Resize && m_users.table && watched == m_users.table)
        fitUsersTable();
    if (event->type() == QEvent::MouseButtonRelease) {
        // The metric cards work as buttons here. value() gives null for a card that is not in the
        // map, and that matches no watched object.
        if (watched == m_cards.value(QStringLiteral("Rewards Paid")))
            chooseTab(QStringLiteral("rewards"));
        else if (watched == m_cards.value(QStringLiteral("Customers")))
            chooseTab(QStringLiteral("customers"));
    }
    // A click or resize handled above is still passed on, so the watched widget can get its own
    // event too.
    return ScreenView::eventFilter(watched, event);
}

} // namespace qv
