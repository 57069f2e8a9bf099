#pragma once
#include "db/Database.h"

#include <QString>

// The stock book: every change of an item's quantity is one row of stock_movements, written by the
// caller inside the transaction that changes the quantity.
namespace qv::server::ledger {

struct StockMovement {
    qint64 accountId = 0;
    qint64 itemId = 0;
    QString productName; // as the item is named at the time
    QString barcode;
    QString reason; // "opening", "adjustment", "purchase", "sale", "sale_return"
    QString reference; // what caused it (a purchase, a document); empty for edits
    double change = 0; // signed quantity
};

// Records `m` unless its change is zero (after rounding away float noise).
void recordMovement(db::Sql& sql, const StockMovement& m);

// The change from `before` to `after`, free of binary float noise (0.3 - 0.1 gives 0.2).
double quantityChange(double before, double after);

} // namespace qv::server::ledger
