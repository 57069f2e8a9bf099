#pragma once
#include "rules/MenuKeys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The administrator console's rules and texts, apart from its widgets.
namespace qv::adminui {

// The menu keys an administrator grants, in the order of the Menu Access column.
using MenuKey = menus::MenuKey;
const QList<MenuKey>& menuKeys();
// What a user without a saved list may open: the default keys (all but "kacha", "barcode" and
// "analytics").
QStringList assumedPermissions();
bool isAdminAccount(const QJsonObject& user);
// The saved list when it has an entry, else the assumed one; an administrator holds every key.
QStringList effectivePermissions(const QJsonObject& user);
// The list after ticking or unticking `key`: removed where held (others keep their order), else
// added at the end. Empty when nothing would remain.
std::optional<QStringList> toggledPermissions(const QJsonObject& user, const QString& key);

// "5 Jan 2025, 3:45 pm" in the machine's time zone; `fallback` for a missing or unreadable time.
QString formatAdminDateTime(const QJsonValue& value, const QString& fallback);

// Each entry's bar as a percentage of its track: total over the largest total (at least 1), never
// under 8.
QList<double> barPercents(const QJsonArray& entries);

// Confirmation questions.
QString deleteUserQuestion(const QJsonObject& user);
QString deleteMemberQuestion(const QJsonObject& member);

// Table cells as rich text.
QString userCell(const QJsonObject& user);
QString salesMemberCell(const QJsonObject& user);
QString dataCell(const QJsonObject& user);
QString customerCell(const QJsonObject& customer);
QString ownerCell(const QJsonObject& customer);
QString contactCell(const QJsonObject& customer);
QString balanceCell(const QJsonObject& customer);
QString memberCell(const QJsonObject& member);
QString rewardMemberCell(const QJsonObject& reward);
QString referenceCell(const QJsonObject& reward);
// "Asha - asha@example.in" for the reward form's member choice.
QString memberChoice(const QJsonObject& member);

// A reward amount as typed: a number of at least 1 in steps of 0.01.
bool rewardAmountValid(const QString& typed);

// One broadcast recipient of an uploaded file.
struct Recipient {
    int row = 0;
    QString name;
    QString phone;
    QString message;
};
// Rows of a CSV file (first row maybe a header naming phone, name and message columns) as
// recipients; rows without a phone are left out, keeping the others' numbers.
QList<Recipient> readRecipients(const QList<QStringList>& rows);
QJsonArray recipientsJson(const QList<Recipient>& recipients);

} // namespace qv::adminui
