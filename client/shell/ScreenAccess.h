#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The navigation entries of the workspace frame and which of them a user sees.
namespace qv::access {

struct NavChild {
    QString label;
    QString key;
};

struct NavEntry {
    QString label;
    QString key;
    QString icon; // glyph name under /assets/icons/
    QList<NavChild> children;

    bool isGroup() const { return !children.isEmpty(); }
    bool hasChild(const QString& key) const;
};

// Every entry in menu order, children included, as the screen registry lists them.
const QList<NavEntry>& navEntries();

// The key a child label leads to; "sales" for a label that is not a child of any entry.
QString childKeyForLabel(const QString& label);

// Whether a screen shows in the menus: its menu key is empty or allowed ("receipts" with "sales";
// the three inventory views with "inventory"). An unknown key: when allowed.
bool isScreenVisible(const QString& key, const QStringList& allowed);

// The entries to show: groups keep only their visible children and show when one remains;
// plain entries show when their key is visible.
QList<NavEntry> shownEntries(const QStringList& allowed);

// Where a group's title leads: its own key when visible, else its first shown child. A plain entry
// leads to its key ("sales" when it has none).
QString groupTarget(const NavEntry& entry, const QStringList& allowed);

// `companyName`, else `tradeBrandName`, else `fullName`, else "ZEROZAD TRADERS".
QString businessName(const QJsonObject& user);
// First two characters of `companyName`, else of `fullName`, else of "LT", upper-cased.
QString businessInitials(const QJsonObject& user);

} // namespace qv::access
