#pragma once
#include "db/Database.h"
#include "ledger/BusinessClock.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// What customers owe the business (receivables: its sales) and what it owes its suppliers
// (payables: its purchases) on a day, bill by bill and per party, with the advances that no bill
// took. A bill's settled amount on a day counts the payments dated up to it; a sale marked "Paid"
// by hand without payments is paid on its own date. Parties are told apart by their case-folded name.
namespace qv::server::ledger {

enum class Side { Receivable, Payable };

struct OpenBill {
    qint64 id = 0; // invoices.id or purchases.id
    QString number; // the document number; "Purchase #<id>" for a purchase
    QString partyName;
    QString partyKey;
    std::optional<qint64> partyId; // a purchase's supplier record
    QDate day;
    QDate dueDay; // the document's due date, else its day
    qint64 createdAt = 0;
    qint64 totalPaise = 0;
    qint64 settledPaise = 0;
    qint64 creditedPaise = 0; // what credit notes take off a sale
    qint64 duePaise() const { return std::max<qint64>(0, totalPaise - settledPaise - creditedPaise); }
};

// Who the bills of one party are asked for: a record (its id and name) or a bare name.
struct PartyRef {
    std::optional<qint64> id;
    QString name;
};

// The bills still owing on `asOf`, oldest first (day, creation, id); only the party's when given.
std::vector<OpenBill> openBills(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf,
                                const std::optional<PartyRef>& party = std::nullopt);

// Buckets by days past the due date: 0–30 (and not yet due), 31–60, 61–90, over 90.
inline constexpr int kBuckets = 4;
int bucketOf(const QDate& due, const QDate& asOf);

struct PartyDues {
    QString key;
    QString name;
    std::optional<qint64> partyId; // the party's record, when one is known
    std::array<qint64, kBuckets> bucketPaise{};
    qint64 totalPaise = 0; // Σ the buckets
    qint64 advancePaise = 0; // paid ahead, set against no bill, and credit notes beyond what their sales owed
    int bills = 0;
    QDate oldestDay;
    QString oldestNumber;
};

// Every party with a bill owing or an advance on `asOf`: the largest total first, then by name.
std::vector<PartyDues> partyDues(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf);

// The advance a party keeps on `asOf`: Σ over its payments of what they did not set against bills, and
// for a buyer what credit notes took off beyond what their sales still owed.
qint64 partyAdvance(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf, const PartyRef& party);

} // namespace qv::server::ledger
