#pragma once
#include "db/Database.h"
#include "ledger/BusinessClock.h"
#include "ledger/Figures.h"

#include <vector>

// A party's payments and purchases as ledger entries: a payment received (and the TDS the party
// deducted) is a credit, a payment made a debit, a purchase from the party a credit. Debit positive:
// what the party owes the business.
namespace qv::server::ledger {

struct PartyMove {
    qint64 createdAt = 0;
    LedgerEntry entry; // balance not set
};

struct PartyMoves {
    qint64 beforePaise = 0; // the net of everything dated before the period
    std::vector<PartyMove> moves; // in the period, unordered
};

// The party's own payments (its record's id, else its name) and purchases (its record as supplier,
// else its name).
PartyMoves partyMoves(db::Sql& sql, qint64 accountId, const Party& party, const Period& period, const BusinessClock& clock);

} // namespace qv::server::ledger
