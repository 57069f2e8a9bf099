/*
 * Builds the frame around the settings pages: two navigation bars with the same section links, of
 * which one is visible at a time, and a scroll area for the page. Clicks only emit navigate(); the
 * frame neither changes the page nor marks the link itself, so its user has to call setContent()
 * and setActiveSection(). Both bars register their links in m_links, which lets one pass over that
 * list update the mark in the visible and the hidden bar alike. The width of the frame decides
 * which bar shows.
 */
#include "settings/ProfileSettingsShell.h"

#include "app/LocalMode.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>

namespace qv {

namespace {

// Both back buttons come from here and share one object name, so a lookup by name cannot tell them
// apart; backButton() and compactBackButton() can.
QPushButton* makeBackButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("\u2190  ") + text, parent);
    b->setObjectName(QStringLiteral("settingsBack"));
    b->setProperty("nav", "entry");
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

ProfileSettingsShell::ProfileSettingsShell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("profileSettingsShell"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Built before the compact bar because links() promises the side bar's links first, and
    // addLink() appends in call order.
    root->addWidget(buildSidebar());

    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("canvas"));
    auto* col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_compactBar = new QFrame(main);
    m_compactBar->setObjectName(QStringLiteral("compactBar"));
    m_compactBar->setAccessibleName(QStringLiteral("Profile navigation"));
    auto* bar = new QHBoxLayout(m_compactBar);
    bar->setContentsMargins(16, 8, 16, 8);
    bar->setSpacing(8);
    m_compactBack = makeBackButton(QStringLiteral("Home"), m_compactBar);
    connect(m_compactBack, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("sales")); });
    bar->addWidget(m_compactBack);
    bar->addSpacing(8);
    bar->addWidget(addLink(m_compactBar, QStringLiteral("company"), QStringLiteral("Company")));
    bar->addWidget(addLink(m_compactBar, QStringLiteral("banks"), QStringLiteral("Banks")));
    bar->addWidget(addLink(m_compactBar, QStringLiteral("signatures"), QStringLiteral("Signatures")));
    bar->addWidget(addLink(m_compactBar, QStringLiteral("printing"), QStringLiteral("Printing")));
    // Must test the same condition as buildSidebar(), or the two bars would offer different
    // sections.
    if (LocalService::running())
        bar->addWidget(addLink(m_compactBar, QStringLiteral("backup"), QStringLiteral("Backup")));
    bar->addStretch(1);
    col->addWidget(m_compactBar);

    m_scroll = new QScrollArea(main);
    m_scroll->setObjectName(QStringLiteral("workspaceContent"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    col->addWidget(m_scroll, 1);
    // An empty placeholder, so content() is not null before the first page is set. It needs
    // m_scroll, created just above.
    setContent(new QWidget);
    root->addWidget(main, 1);
    // resizeEvent() applies the layout only when the mode changes, so the starting mode (side bar
    // shown, compact bar hidden) has to be applied here, once both bars exist.
    applyLayoutMode();
}

QFrame* ProfileSettingsShell::buildSidebar()
{
    m_sidebar = new QFrame(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setFixedWidth(280);
    auto* side = new QVBoxLayout(m_sidebar);
    side->setContentsMargins(18, 22, 18, 22);
    side->setSpacing(4);
    m_back = makeBackButton(QStringLiteral("Back to Home"), m_sidebar);
    connect(m_back, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("sales")); });
    side->addWidget(m_back);
    side->addSpacing(14);
    const struct {
        const char* title;
        const char* key;
        const char* label;
    } groups[] = {{"Profile", "company", "Company Details"},
                  {"General Settings", "signatures", "Signatures"},
                  {nullptr, "printing", "Printing"}, // a second link of the group above
                  {"Banks", "banks", "Banks"},
                  {"Data", "backup", "Backup"}};
    // Backups are of the data on this computer; a shared service is backed up by its administrator.
    const int shown = LocalService::running() ? 5 : 4;
    for (int i = 0; i < shown; ++i) {
        const auto& g = groups[i];
        if (g.title) {
            auto* title = new QLabel(QString::fromLatin1(g.title), m_sidebar);
            title->setProperty("role", "eyebrow");
            title->setContentsMargins(12, 10, 0, 2);
            side->addWidget(title);
        }
        side->addWidget(addLink(m_sidebar, QString::fromLatin1(g.key), QString::fromLatin1(g.label)));
    }
    side->addStretch(1);
    return m_sidebar;
}

QPushButton* ProfileSettingsShell::addLink(QWidget* parent, const QString& key, const QString& label)
{
    auto* link = new QPushButton(label, parent);
    link->setProperty("nav", "child");
    link->setProperty("key", key);
    link->setProperty("active", false);
    link->setCursor(Qt::PointingHandCursor);
    // The key is captured by value: the parameter is a reference that may be gone by the time the
    // link is clicked.
    connect(link, &QPushButton::clicked, this, [this, key] { Q_EMIT navigate(key); });
    m_links << link;
    return link;
}

QWidget* ProfileSettingsShell::sidebar() const { return m_sidebar; }
QWidget* ProfileSettingsShell::compactBar() const { return m_compactBar; }

// Marks every link with this key, normally one in each bar, and clears the others. A key that no
// link carries leaves none marked, though activeSection() still returns it.
void ProfileSettingsShell::setActiveSection(const QString& key)
{
    m_active = key;
    for (QPushButton* link : std::as_const(m_links)) {
        const bool active = link->property("key").toString() == key;
        // Links whose mark stays the same are skipped, which saves restyling them.
        if (link->property("active").toBool() == active)
            continue;
        link->setProperty("active", active); // the "is-active" mark
        // A style sheet rule that depends on a property is not evaluated again when the property
        // changes; unpolish and polish make the new mark visible.
        link->style()->unpolish(link);
        link->style()->polish(link);
    }
}

void ProfileSettingsShell::setContent(QWidget* content)
{
    m_content = content;
    // The scroll area takes ownership and deletes the widget it held, so pointers into the earlier
    // page must not be used after this call.
    m_scroll->setWidget(content); // drops the previous content
}

void ProfileSettingsShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Measures the whole frame, not the content area, so showing or hiding the side bar cannot
    // flip the mode back. At 1200 the compact bar shows, at 1201 the side bar.
    const bool compact = event->size().width() <= kCompactMaxWidth;
    if (compact != m_compact) {
        m_compact = compact;
        applyLayoutMode();
    }
}

void ProfileSettingsShell::applyLayoutMode()
{
    m_sidebar->setVisible(!m_compact);
    m_compactBar->setVisible(m_compact);
}

} // namespace qv
