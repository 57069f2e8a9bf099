#pragma once
#include "db/Database.h"

#include <QJsonObject>
#include <QString>

// What the business figures read of a billing document, kept beside it at every save so that figures
// over many documents are sums in SQL: on the invoices row whether it is a sale and paid, its issue
// day and the case-folded client name; in sale_items what a sale sold of each item.
namespace qv::server::ledger {

// A sale's date: its invoice issueDate when that is a valid day (a date-time gives its day), else
// none ("") and the document's creation time dates it.
QString issueDay(const QJsonObject& payload);

// The key a client name is matched on: trimmed and case-folded.
QString partyKey(const QString& name);

// Writes the figures of the document just saved under `number`. Call inside the save's transaction.
void recordSale(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload, qint64 totalPaise);

// Writes the figures of the account's documents saved before they were kept (a no-op when none),
// in one transaction, and builds the account's sums afresh.
void recordMissingSales(db::Sql& sql, qint64 accountId);
// The same for every account, saying in the log how far it has come: at the service's start, so
// that after an upgrade no request waits on it.
void recordAllMissingSales(db::Sql& sql);

} // namespace qv::server::ledger
