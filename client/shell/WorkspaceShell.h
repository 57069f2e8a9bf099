#pragma once
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qv {

namespace shell {
class ShellSidebar;
class ShellCompactMenu;
class MenuToggleButton;
class InitialsBadge;
} // namespace shell

// The frame around every workspace screen of an ordinary user: the sidebar (or, at 1200 logical
// pixels wide or narrower, the compact menu bar), the top bar with the business and the session
// buttons, the content area, and an overlay place above the whole frame for drawers and dialogs.
// It never changes the screen itself: it raises navigate(key) and logoutRequested().
class WorkspaceShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactMaxWidth = 1200;

    explicit WorkspaceShell(QWidget* parent = nullptr);

    // The signed-in user record (`role`, `menuPermissions`, `companyName`, `tradeBrandName`, `fullName`).
    void setUser(const QJsonObject& user);
    QJsonObject user() const { return m_user; }

    void setActiveSection(const QString& key);
    QString activeSection() const { return m_active; }

    // The screen's content; the frame takes ownership and drops the previous one.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    // Where the screen's drawers and dialogs go: they cover the whole frame.
    QWidget* overlayHost() { return this; }

    bool isCompact() const { return m_compact; }
    bool isMenuOpen() const;
    void setMenuOpen(bool open);
    QStringList expandedGroups() const;

    QString businessName() const;
    QString businessInitials() const;

    shell::ShellSidebar* sidebar() const { return m_sidebar; }
    shell::ShellCompactMenu* compactMenu() const { return m_menu; }
    QWidget* compactBar() const { return m_compactBar; }
    QPushButton* menuButton() const;
    QPushButton* initialsShortcut() const;
    QPushButton* profileButton() const { return m_profile; }
    QPushButton* logoutButton() const { return m_logout; }

Q_SIGNALS:
    void navigate(const QString& key);
    void logoutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // While the compact menu is open: Escape or a press outside it closes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCompactBar();
    QWidget* buildTopBar();
    void applyLayoutMode();
    void updateBusiness();
    void placeMenu();

    QJsonObject m_user;
    QStringList m_allowed;
    QString m_active;
    bool m_compact = false;

    shell::ShellSidebar* m_sidebar = nullptr;
    QWidget* m_compactBar = nullptr;
    shell::MenuToggleButton* m_menuButton = nullptr;
    shell::InitialsBadge* m_shortcut = nullptr;
    shell::ShellCompactMenu* m_menu = nullptr;
    QScrollArea* m_menuScroll = nullptr;
    shell::InitialsBadge* m_avatar = nullptr;
    QLabel* m_businessName = nullptr;
    QPushButton* m_profile = nullptr;
    QPushButton* m_logout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace qv
