/*
 * The frame around the workspace views: a sidebar in a wide window, a bar with a drop-down menu in
 * a narrow one, and the top bar and scrolled content in both. setUser() turns the account into
 * allowed keys and shown entries for both menus, setActiveSection() moves their highlight, and
 * setContent() swaps the view. Choices in the menus leave as the navigate signal; the frame does
 * not switch views itself. The toggle button's checked state records whether the menu is open, and
 * setMenuOpen() brings the drop-down into line with it.
 */
#include "shell/WorkspaceShell.h"
#include "shell/Routing.h"
#include "shell/ScreenAccess.h"
#include "shell/ShellNavigation.h"
#include "shell/ShellWidgets.h"
#include "common/Glyph.h"

#include <QBoxLayout>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

namespace qv {

WorkspaceShell::WorkspaceShell(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspaceShell"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_sidebar = new shell::ShellSidebar(this);
    connect(m_sidebar, &shell::ShellSidebar::navigate, this, &WorkspaceShell::navigate);
    root->addWidget(m_sidebar);

    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("canvas"));
    auto* col = new QVBoxLayout(main);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildCompactBar());

    col->addWidget(buildTopBar());

    m_scroll = new QScrollArea(main);
    m_scroll->setObjectName(QStringLiteral("workspaceContent"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    col->addWidget(m_scroll, 1);
    // A placeholder, so that there is content before the first view is set.
    setContent(new QWidget);
    root->addWidget(main, 1);

    // The open compact menu drops down over the top bar and the content.
    m_menu = new shell::ShellCompactMenu;
    // A child of the frame but in no layout, so it can overlap the content; placeMenu() gives it
    // its geometry.
    m_menuScroll = new QScrollArea(this);
    m_menuScroll->setObjectName(QStringLiteral("compactMenuScroll"));
    m_menuScroll->setWidgetResizable(true);
    m_menuScroll->setFrameShape(QFrame::NoFrame);
    m_menuScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the menu, which was created without a parent.
    m_menuScroll->setWidget(m_menu);
    m_menuScroll->hide();
    auto* shadow = new QGraphicsDropShadowEffect(m_menuScroll);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 10);
    shadow->setColor(QColor(18, 25, 45, 50));
    m_menuScroll->setGraphicsEffect(shadow);
    connect(m_menu, &shell::ShellCompactMenu::navigate, this, &WorkspaceShell::navigate);
    connect(m_menu, &shell::ShellCompactMenu::closeRequested, this, [this] { setMenuOpen(false); });
    connect(m_menu, &shell::ShellCompactMenu::heightChanged, this, [this] {
        // After the group's children have been laid out.
        QTimer::singleShot(0, this, [this] { placeMenu(); });
    });

    // An empty account gets the default screens, so both menus are filled from the start. This and
    // applyLayoutMode() must come last because they use the widgets built above.
    setUser(QJsonObject());
    applyLayoutMode();
}

QWidget* WorkspaceShell::buildCompactBar()
{
    m_compactBar = new QFrame(this);
    m_compactBar->setObjectName(QStringLiteral("compactBar"));
    auto* row = new QHBoxLayout(m_compactBar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    m_menuButton = new shell::MenuToggleButton(m_compactBar);
    // toggled reports clicks and setChecked() alike, so both ways of changing the button end in
    // setMenuOpen().
    connect(m_menuButton, &QPushButton::toggled, this, &WorkspaceShell::setMenuOpen);
    auto* logo = new shell::BrandMark(34, m_compactBar);
    m_shortcut = new shell::InitialsBadge(38, m_compactBar);
    m_shortcut->setObjectName(QStringLiteral("initialsShortcut"));
    connect(m_shortcut, &QPushButton::clicked, this, [this] {
        setMenuOpen(false);
        Q_EMIT navigate(QStringLiteral("company"));
    });
    row->addWidget(m_menuButton);
    row->addWidget(logo);
    row->addStretch(1);
    row->addWidget(m_shortcut);
    return m_compactBar;
}

QWidget* WorkspaceShell::buildTopBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("topBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(28, 12, 28, 12);
    row->setSpacing(12);

    auto* pill = new QFrame(bar);
    pill->setObjectName(QStringLiteral("companyPill"));
    auto* pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(6, 6, 16, 6);
    pillRow->setSpacing(10);
    m_avatar = new shell::InitialsBadge(38, pill);
    m_avatar->setObjectName(QStringLiteral("companyAvatar"));
    // The badge is a button by type; here it only displays, so it takes neither focus nor mouse
    // presses.
    m_avatar->setFocusPolicy(Qt::NoFocus);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_businessName = new QLabel(pill);
    m_businessName->setObjectName(QStringLiteral("businessName"));
    auto* another = new QLabel(QStringLiteral("+ Add Another Company"), pill);
    another->setObjectName(QStringLiteral("addCompany"));
    texts->addWidget(m_businessName);
    texts->addWidget(another);
    pillRow->addWidget(m_avatar);
    pillRow->addLayout(texts);
    row->addWidget(pill);
    row->addStretch(1);

    m_profile = new QPushButton(QStringLiteral("Profile"), bar);
    m_profile->setObjectName(QStringLiteral("profileButton"));
    m_profile->setIcon(glyphIcon(QStringLiteral("user"), QColor(0x37, 0x41, 0x51), 18));
    m_profile->setIconSize(QSize(18, 18));
    m_profile->setCursor(Qt::PointingHandCursor);
    connect(m_profile, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("company")); });
    m_logout = new QPushButton(QStringLiteral("Logout"), bar);
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setIcon(glyphIcon(QStringLiteral("logout"), QColor(0xDC, 0x26, 0x26), 18));
    m_logout->setIconSize(QSize(18, 18));
    m_logout->setCursor(Qt::PointingHandCursor);
    connect(m_logout, &QPushButton::clicked, this, &WorkspaceShell::logoutRequested);
    row->addWidget(m_profile);
    row->addWidget(m_logout);
    return bar;
}

void WorkspaceShell::setUser(const QJsonObject& user)
{
    m_user = user;
    const QStringList allowed = routing::allowedScreens(user);
    // Unchanged keys leave the existing buttons in place. The second test makes sure a sidebar
    // without buttons is filled even when the lists are equal.
    const bool rebuild = allowed != m_allowed || m_sidebar->buttons().isEmpty();
    m_allowed = allowed;
    if (rebuild) {
        const QList<access::NavEntry> shown = access::shownEntries(m_allowed);
        m_sidebar->setEntries(shown, m_allowed);
        // setEntries() is not told the active key, so the highlight is set again on the sidebar.
        m_sidebar->setActive(m_active);
        m_menu->setEntries(shown);
    }
    // Outside the test above, since the company name can change while the allowed keys stay the
    // same.
    updateBusiness();
}

void WorkspaceShell::setActiveSection(const QString& key)
{
    // Kept for setUser(), which needs it after a rebuild.
    m_active = key;
    m_sidebar->setActive(key);
    m_menu->setActive(key);
}

void WorkspaceShell::setContent(QWidget* content)
{
    // Taken out first because setWidget() would delete the old view at once. deleteLater() lets a
    // view whose own signal led here finish its handler. The new content must not be null or the
    // widget already shown.
    QWidget* old = m_scroll->takeWidget();
    if (old)
        old->deleteLater();
    m_content = content;
    // A view that has an object name keeps it.
    m_content->setObjectName(m_content->objectName().isEmpty() ? QStringLiteral("contentArea") : m_content->objectName());
    m_scroll->setWidget(m_content);
}

bool WorkspaceShell::isMenuOpen() const
{
    // Can be true in a wide window, where the drop-down itself stays hidden.
    return m_menuButton->isChecked();
}

void WorkspaceShell::setMenuOpen(bool open)
{
    // The nested call, made with the same value, does the whole job; with the frame on screen, the
    // outer call then finds the visibility already right and returns.
    if (m_menuButton->isChecked() != open)
        m_menuButton->setChecked(open); // re-enters through toggled
    // Before showing, so that the menu appears at its final place and size.
    placeMenu();
    const bool shown = open && m_compact;
    if (shown == m_menuScroll->isVisible())
        return;
    m_menuScroll->setVisible(shown);
    if (shown) {
        m_menuScroll->raise();
        // On the application, because presses anywhere in the window have to be noticed, and only
        // while the menu is shown, because the filter then sees every event of the program.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool WorkspaceShell::eventFilter(QObject* watched, QEvent* event)
{
    // Also covers a frame that is hidden with its menu open: the filter is still installed then,
    // but lets everything pass.
    if (!m_menuScroll->isVisible())
        return QWidget::eventFilter(watched, event);
    // isAncestorOf() stops at window borders, so Escape in a separate dialog is left to that
    // dialog. For a receiver that is not a widget the cast gives null and the test fails.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && window()->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        setMenuOpen(false);
        // The focus may have been in the menu that has just been hidden.
        m_menuButton->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // isWidgetType() comes first, as it makes the cast below valid.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == window()) {
        // By position: a press that nothing takes travels on to the parents.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        auto hits = [&at](QWidget* w) { return w->rect().contains(w->mapFromGlobal(at)); };
        // The toggle closes the menu itself; presses in the menu are its own.
        if (!hits(m_menuScroll) && !hits(m_menuButton))
            setMenuOpen(false);
    }
    // The press is not consumed, so a click that closes the menu still acts on what it hit.
    return QWidget::eventFilter(watched, event);
}

void WorkspaceShell::placeMenu()
{
    // Only drawn in the compact form, where the bar spans the top of the frame. The menu is as tall
    // as its entries, capped by the room below the bar; past that it scrolls.
    const int top = qMax(m_compactBar->height(), m_compactBar->sizeHint().height());
    const int room = qMax(0, height() - top - 16);
    const int wanted = m_menu->sizeHint().height() + 2;
    // Frame height 600 and a bar of 54 leave 600 - 54 - 16 = 530. A menu with a hint of 300 gets
    // 302; one of 700 wants 702, gets 530 and scrolls. The width leaves 12 on each side.
    m_menuScroll->setGeometry(12, top, width() - 24, qMin(wanted, room));
}

QStringList WorkspaceShell::expandedGroups() const
{
    return m_menu->expandedGroups();
}

QString WorkspaceShell::businessName() const
{
    return access::businessName(m_user);
}

QString WorkspaceShell::businessInitials() const
{
    return access::businessInitials(m_user);
}

QPushButton* WorkspaceShell::menuButton() const
{
    return m_menuButton;
}

QPushButton* WorkspaceShell::initialsShortcut() const
{
    return m_shortcut;
}

void WorkspaceShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width of exactly kCompactMaxWidth still counts as compact.
    const bool compact = event->size().width() <= kCompactMaxWidth;
    if (compact != m_compact) {
        m_compact = compact;
        applyLayoutMode();
    }
    // Needed on every resize, not just when the form changes, as the menu's width and room follow
    // the frame's size.
    placeMenu();
}

void WorkspaceShell::applyLayoutMode()
{
    m_sidebar->setVisible(!m_compact);
    m_compactBar->setVisible(m_compact);
    // The state is passed on unchanged to have the visibility worked out again: an open menu
    // disappears when the window widens, its toggle stays checked, and it returns when the window
    // narrows.
    setMenuOpen(isMenuOpen());
}

void WorkspaceShell::updateBusiness()
{
    // Both badges are updated whichever form is showing, so a change of form needs no refresh.
    const QString initials = businessInitials();
    const QString name = businessName();
    m_businessName->setText(name);
    m_avatar->setText(initials);
    m_avatar->setAccessibleName(initials);
    m_shortcut->setText(initials);
    m_shortcut->setAccessibleName(initials);
    m_shortcut->setToolTip(name);
}

} // namespace qv
