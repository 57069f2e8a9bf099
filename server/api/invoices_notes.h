#pragma once
#include "db/Database.h"
#include "ledger/BusinessClock.h"

#include <QJsonObject>
#include <QString>

// Credit and debit notes as the document save sees them (rules/Notes.h): the checks on a note and on
// a document that notes adjust, and what a note's save changes on the document it adjusts. A note is
// live while it is not cancelled.
namespace qv::server::api::notes {

// The number of the document the stored `number` adjusts; "" when it is no stored note.
QString storedOriginal(db::Sql& sql, qint64 accountId, const QString& number);

// A note about to be saved under `number`: 422 unless it names a saved document of this account of a
// kind that takes notes, not cancelled, and gives one of the reasons. A sales return brings back only
// lines of the original, each at most what the original sold less what the other live returns brought
// back; the live credit notes together take at most the original's total and its debit notes' off.
// Gives the payload with what a note takes from the original (its buyer, seller registration, place
// of supply and date). On PostgreSQL the original's row stays locked until the save ends.
QJsonObject prepareNote(db::Sql& sql, qint64 accountId, const ledger::BusinessClock& clock, const QString& number, const QString& kind, QJsonObject payload);

// A document that live notes adjust, about to be saved again: 422 when the save would cancel it, make it
// a kind that takes no notes, sell less than its returns brought back or charge less than its credit
// notes take off.
void checkAdjusted(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload, qint64 totalPaise);

// After a note's save or cancellation: the adjusted document's credited amount and list of notes, and
// with them its status and register summary.
void refreshOriginal(db::Sql& sql, qint64 accountId, const QString& originalNumber);

} // namespace qv::server::api::notes
