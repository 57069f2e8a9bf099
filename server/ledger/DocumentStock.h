#pragma once
#include "db/Database.h"

#include <QJsonObject>
#include <QString>

// What a saved billing document does to stock. A document of a kind that moves stock (the table of
// kinds), not cancelled, takes out the quantity of each line that matches a product (LineMatch.h;
// services hold no stock); a sales return brings it back (rules/Notes.h). Its movements carry the
// document's number as reference.
namespace qv::server::ledger {

// Brings the stock to the effect the document should have now: compares it with what the
// document's earlier "sale" / "sale_return" movements applied and records only the difference, so a
// re-save changes nothing and a cancellation gives everything back. Call inside the save's transaction.
void applyDocumentStock(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload);

// True when the document counts in sales figures: its kind has a sale sign and it is not cancelled.
bool isSale(const QString& kind, const QJsonObject& payload);

} // namespace qv::server::ledger
