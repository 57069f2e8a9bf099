/*
 * Fills two navigation menus from the same kind of entry list: a fixed sidebar whose groups stay
 * open, and a compact menu whose groups fold. In both, setEntries() discards the old buttons and
 * builds new ones, and a click on a screen's button raises navigate with its key. The sidebar does
 * not remember the active key, so setActive() has to follow each setEntries(); the compact menu
 * keeps the key and reapplies it itself. Changes to the compact menu's highlight or folding end in
 * applyState(), which brings the widgets in line with m_active and m_expanded.
 */
#include "shell/ShellNavigation.h"
#include "common/Branding.h"
#include "shell/ShellWidgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace qv::shell {

namespace {

// Empties the layout from the front until takeAt() returns null. Taken items belong to the caller,
// hence the delete; a stretch has no widget. Widgets go through deleteLater() so that a rebuild
// started by a button's own click does not destroy the sender while it is still emitting. A
// children frame takes its buttons with it.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

} // namespace

ShellSidebar::ShellSidebar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(320);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    logo->setPixmap(brandLogo(112, devicePixelRatioF()));
    logo->setAccessibleName(QStringLiteral("Quorvix"));
    logo->setToolTip(QStringLiteral("Quorvix"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedHeight(132);
    col->addWidget(logo);

    // Only the list scrolls; the logo above it keeps its place.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listWidget = new QWidget(scroll);
    listWidget->setObjectName(QStringLiteral("sidebarList"));
    m_list = new QVBoxLayout(listWidget);
    m_list->setContentsMargins(16, 4, 16, 20);
    m_list->setSpacing(4);
    scroll->setWidget(listWidget);
    col->addWidget(scroll, 1);
}

void ShellSidebar::setEntries(const QList<access::NavEntry>& shown, const QStringList& allowed)
{
    clearLayout(m_list);
    m_buttons.clear();
    QWidget* host = m_list->parentWidget();
    for (const access::NavEntry& e : shown) {
        auto* b = new NavButton(e.label, e.icon, e.isGroup() ? QStringLiteral("group") : QStringLiteral("entry"),
                                true, host);
        b->key = access::groupTarget(e, allowed);
        // The key is read at click time, through the button that owns the connection.
        connect(b, &QPushButton::clicked, this, [this, b] { Q_EMIT navigate(b->key); });
        m_list->addWidget(b);
        m_buttons << b;
        if (!e.isGroup())
            continue;
        auto* children = new QFrame(host);
        children->setObjectName(QStringLiteral("navChildren"));
        auto* childCol = new QVBoxLayout(children);
        childCol->setContentsMargins(10, 2, 0, 6);
        childCol->setSpacing(2);
        for (const access::NavChild& c : e.children) {
            auto* cb = new NavButton(c.label, QString(), QStringLiteral("child"), false, children);
            cb->key = c.key;
            connect(cb, &QPushButton::clicked, this, [this, cb] { Q_EMIT navigate(cb->key); });
            childCol->addWidget(cb);
            m_buttons << cb;
        }
        m_list->addWidget(children);
    }
    // The stretch takes the spare height, so short lists stay at the top.
    m_list->addStretch(1);
}

void ShellSidebar::setActive(const QString& key)
{
    // A group title is left unlit even if its key matches. When it leads to the same screen as one
    // of its children, just the child's row lights up.
    for (NavButton* b : m_buttons) {
        const bool isEntry = b->property("nav").toString() != QLatin1String("group");
        b->setActive(isEntry && b->key == key);
    }
}

ShellCompactMenu::ShellCompactMenu(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("compactMenu"));
    setAccessibleName(QStringLiteral("Primary navigation"));
    m_list = new QVBoxLayout(this);
    m_list->setContentsMargins(14, 10, 14, 14);
    m_list->setSpacing(4);
}

void ShellCompactMenu::setEntries(const QList<access::NavEntry>& shown)
{
    // m_expanded is kept, and it holds labels rather than widgets, so groups stay open or closed
    // across a rebuild.
    clearLayout(m_list);
    m_groups.clear();
    for (const access::NavEntry& e : shown) {
        Group g;
        g.entry = e;
        g.button = new NavButton(e.label, e.icon, e.isGroup() ? QStringLiteral("group") : QStringLiteral("entry"),
                                 e.isGroup(), this);
        g.button->key = e.key;
        m_list->addWidget(g.button);
        if (e.isGroup()) {
            // Copied because e refers to the caller's list, which may be gone by the time of the
            // click.
            const QString label = e.label;
            connect(g.button, &QPushButton::clicked, this, [this, label] { toggleGroup(label); });
            g.children = new QFrame(this);
            g.children->setObjectName(QStringLiteral("navChildren"));
            auto* col = new QVBoxLayout(g.children);
            col->setContentsMargins(10, 2, 0, 6);
            col->setSpacing(2);
            for (const access::NavChild& c : e.children) {
                auto* cb = new NavButton(c.label, QString(), QStringLiteral("child"), false, g.children);
                cb->key = c.key;
                connect(cb, &QPushButton::clicked, this, [this, cb] {
                    Q_EMIT navigate(cb->key);
                    Q_EMIT closeRequested();
                });
                col->addWidget(cb);
                g.childButtons << cb;
            }
            m_list->addWidget(g.children);
        } else {
            NavButton* b = g.button;
            connect(b, &QPushButton::clicked, this, [this, b] {
                Q_EMIT navigate(b->key);
                Q_EMIT closeRequested();
            });
        }
        m_groups << g;
    }
    // The new buttons start unlit and their frames unfolded; this applies the remembered key and
    // folding.
    setActive(m_active);
}

// Adds to the open groups and closes none: moving from a "Sales" child to an "Inventory" child
// leaves both open. A group folded by hand over the active key opens again on the next call, even
// with the same key.
void ShellCompactMenu::setActive(const QString& key)
{
    m_active = key;
    for (const Group& g : m_groups)
        if (g.entry.hasChild(key))
            m_expanded.insert(g.entry.label);
    applyState();
}

void ShellCompactMenu::toggleGroup(const QString& groupLabel)
{
    // remove() reports whether the label was there, so one call both tests and closes. "Sales"
    // starts in the set: the first toggle removes it, the second finds nothing and inserts it.
    if (!m_expanded.remove(groupLabel))
        m_expanded.insert(groupLabel);
    applyState();
}

QStringList ShellCompactMenu::expandedGroups() const
{
    QStringList out;
    // Walks the groups rather than the set, which has no order and may hold labels that are not
    // shown now.
    for (const Group& g : m_groups)
        if (g.entry.isGroup() && m_expanded.contains(g.entry.label))
            out << g.entry.label;
    return out;
}

QList<NavButton*> ShellCompactMenu::buttons() const
{
    QList<NavButton*> out;
    for (const Group& g : m_groups) {
        out << g.button;
        out << g.childButtons;
    }
    return out;
}

void ShellCompactMenu::applyState()
{
    for (const Group& g : m_groups) {
        // Unlike in the sidebar, a group's title lights up together with its active child, so the
        // place stays visible when the group is folded.
        const bool active = g.entry.key == m_active || g.entry.hasChild(m_active);
        g.button->setActive(active);
        // Plain entries stop here; they were built without a caret, so caret() is null for them.
        if (!g.children)
            continue;
        const bool open = m_expanded.contains(g.entry.label);
        g.children->setVisible(open);
        // The glyph points up, so an open group shows it as it is and a closed one turned to point
        // down.
        g.button->caret()->setTurned(!open);
        g.button->setAccessibleDescription(open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
        for (NavButton* cb : g.childButtons)
            cb->setActive(cb->key == m_active);
    }
    Q_EMIT heightChanged();
}

} // namespace qv::shell
