#pragma once
#include "db/Database.h"

#include <QString>

// What a billing document or a purchase has been paid and still owes. A document's payable is its
// stored total; what is settled is the sum of its payments' allocations with their tax.
namespace qv::server::ledger {

struct Balance {
    qint64 paidPaise = 0;
    qint64 duePaise = 0;
};

// Quotations, credit notes and cancelled documents owe nothing. A sale marked "Paid" without any
// payment counts as paid in full; otherwise it owes its total less what is settled and what its live
// credit notes take off (invoices.credited_paise), never below 0.
Balance documentBalance(const QString& kind, const QString& status, qint64 totalPaise, qint64 settledPaise, qint64 creditedPaise = 0);
Balance purchaseBalance(qint64 totalPaise, qint64 settledPaise);

// The balance of a stored invoices row holding document_type, status, total_paise, settled_paise and,
// when any credit note adjusts it, credited_paise.
Balance rowBalance(const db::Row& row);

} // namespace qv::server::ledger
