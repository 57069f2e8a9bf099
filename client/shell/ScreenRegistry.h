#pragma once
#include "shell/ScreenView.h"

#include <QList>
#include <QString>

namespace qv {

// Every screen of the workspace: the menu facts (label, group, menu key) come from the shared list
// of menu keys (core/rules/MenuKeys), the rest from the registry's own table. The side bar, the
// compact menu, permission checks, routing and view creation all read it.
namespace screens {

using Factory = ScreenView* (*)(const ViewContext& context, QWidget* parent);

struct Screen {
    QString key;
    // The entry in the menus; empty: not listed (opened by navigation only).
    QString label;
    // The menu group the entry is listed under ("Sales", "Inventory"); empty: a top-level entry.
    // A group sits where its first row is.
    QString group;
    // The entry's glyph. Inside a group, the row that has one names the group: its key is where the
    // group's title leads and its glyph is the group's.
    QString icon;
    // The `menuPermissions` key that opens the screen; empty: always open.
    QString permission;
    // The `documentType` input the view gets for this key.
    QString documentType;
    // Builds the view. Keys with the same factory share one view, which is kept when the active
    // key moves between them.
    Factory factory = nullptr;
};

// All rows, in menu order.
const QList<Screen>& all();
// The row of a key; any unknown key is served by the "sales" row's view (with its own key kept).
const Screen& route(const QString& key);
// Whether the key has a row.
bool isKnown(const QString& key);
// Whether the key's view opens on a document another screen names (`targetInvoiceNumber`): the
// e-way bills and the billing document registers.
bool takesTargetDocument(const QString& key);

// A new view for the key with its inputs set.
ScreenView* createView(const QString& key, const QString& targetInvoiceNumber, const ViewContext& context,
                       QWidget* parent);
// The administrator console.
ScreenView* createAdminConsole(const ViewContext& context, QWidget* parent);
// Sets `activeScreen`, `documentType` and `targetInvoiceNumber`.
void applyInputs(ScreenView* view, const QString& key, const QString& targetInvoiceNumber);

} // namespace screens
} // namespace qv
