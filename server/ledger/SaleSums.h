#pragma once
#include "db/Database.h"
#include "ledger/BusinessClock.h"

#include <QString>

#include <map>
#include <vector>

// Sums of the dated sales over runs of days (sale_item_sums, sale_bill_sums), kept in step with each
// save: a period's figures read a few runs instead of every document. Sales without an issue day are
// dated by their creation time in the business time zone, which may change: they are never summed
// here and are read from their own rows.
namespace qv::server::ledger {

// What one item (0: lines matching none) of a sale adds, as its sale_items row holds it (signed).
struct SaleItemPart {
    double quantity = 0;
    qint64 revenuePaise = 0;
    qint64 costPaise = 0;
    double uncostedQuantity = 0;
};

// What one document adds to the sums: nothing unless it is a dated sale.
struct SaleShare {
    bool counted = false;
    qint64 day = 0; // days since 1970-01-01
    qint64 createdAt = 0;
    int sign = 1;
    qint64 taxablePaise = 0;
    qint64 taxPaise = 0;
    std::map<qint64, SaleItemPart> items;
};

// Days since 1970-01-01 of an ISO day ("2026-04-01"); none for "".
std::optional<qint64> dayNumber(const QString& isoDay);

// The share a stored document now adds, from its figures columns and its sale_items rows.
SaleShare storedShare(db::Sql& sql, qint64 invoiceId);

// Serialises the account's sums with its saves on PostgreSQL: a save holds the lock shared until it
// commits, a build or fill of the account's figures holds it alone. Take it before the transaction
// writes any of the account's documents (a fill waiting on a document row that a save holds, while
// the save waits on the lock, would deadlock). SQLite writes one transaction at a time already.
enum class SumsLock { Shared, Alone };
void lockSums(db::Sql& sql, qint64 accountId, SumsLock mode);

// Takes `share` out of the account's sums (direction -1) or adds it (+1); nothing before the
// account's sums are built. Call inside the save's transaction, under lockSums.
void applyShare(db::Sql& sql, qint64 accountId, const SaleShare& share, int direction);

// Builds the account's sums afresh from its documents' figures (after a fill of older documents, or
// the first time). Call inside a transaction, under lockSums alone.
void rebuildSums(db::Sql& sql, qint64 accountId);
// Builds them unless built; its own transaction.
void ensureSums(db::Sql& sql, qint64 accountId);

// A period's dated days as runs of the sums: (span, first first_day, last first_day), each run
// read as one index range.
struct SumRange {
    int span;
    qint64 first;
    qint64 last;
};
std::vector<SumRange> sumRanges(const Period& p);
// "(account_id = ? AND span = ? AND first_day >= ? AND first_day <= ?) OR …" with its parameters
// appended: each term a range of the key (the account outside the OR has SQLite scan all its runs).
QString sumRangesSql(qint64 accountId, const std::vector<SumRange>& ranges, QVariantList& params);

} // namespace qv::server::ledger
