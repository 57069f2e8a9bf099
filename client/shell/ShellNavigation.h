#pragma once
#include "shell/ScreenAccess.h"

#include <QFrame>
#include <QSet>

class QVBoxLayout;

namespace qv::shell {

class NavButton;

// The wide window's sidebar: the logo and the shown entries, groups always expanded.
class ShellSidebar : public QFrame {
    Q_OBJECT
public:
    explicit ShellSidebar(QWidget* parent = nullptr);

    void setEntries(const QList<access::NavEntry>& shown, const QStringList& allowed);
    void setActive(const QString& key);
    QList<NavButton*> buttons() const { return m_buttons; }

Q_SIGNALS:
    void navigate(const QString& key);

private:
    QVBoxLayout* m_list = nullptr;
    QList<NavButton*> m_buttons;
};

// The narrow window's open menu ("Primary navigation"): groups expand and collapse; choosing a
// screen raises navigate and asks to close the menu.
class ShellCompactMenu : public QFrame {
    Q_OBJECT
public:
    explicit ShellCompactMenu(QWidget* parent = nullptr);

    void setEntries(const QList<access::NavEntry>& shown);
    // Highlights, and expands every shown group that has the key among its children.
    void setActive(const QString& key);
    void toggleGroup(const QString& groupLabel);
    QStringList expandedGroups() const;
    QList<NavButton*> buttons() const;

Q_SIGNALS:
    void navigate(const QString& key);
    void closeRequested();
    // A group opened or closed: the menu's height changed.
    void heightChanged();

private:
    struct Group {
        access::NavEntry entry;
        NavButton* button = nullptr;
        QWidget* children = nullptr;
        QList<NavButton*> childButtons;
    };
    void applyState();

    QVBoxLayout* m_list = nullptr;
    QList<Group> m_groups;
    QSet<QString> m_expanded{QStringLiteral("Sales")};
    QString m_active;
};

} // namespace qv::shell
