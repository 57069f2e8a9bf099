/*
 * Gathers one party's payments and purchases up to the end of a period and turns each into ledger
 * entries. The queries fetch candidate rows by id or name, sameParty decides which of them belong,
 * and the add lambda either nets an entry into the figure before the period or lists it. Running
 * balances are left at 0 here.
 */
#include "ledger/PartyMoves.h"

#include "ledger/Paise.h"
#include "ledger/SaleRecord.h"

namespace qv::server::ledger {

namespace {

bool sameParty(const Party& party, const QString& key, const QVariant& id)
{
    // When both sides carry a record id, the ids alone decide: a payment naming record 7 is not
    // record 9's, even if both names give the same key. The name key counts when either id is
    // absent.
    if (party.id > 0 && !id.isNull())
        return id.toLongLong() == party.id;
    return key == partyKey(party.fullName);
}

} // namespace

PartyMoves partyMoves(db::Sql& sql, qint64 accountId, const Party& party, const Period& period, const BusinessClock& clock)
{
    PartyMoves out;
    const QString key = partyKey(party.fullName);
    const auto add = [&](const QDate& day, qint64 createdAt, LedgerEntry entry) {
        // Debits raise the earlier net and credits lower it: a debit of 800 and a credit of 500
        // before the period leave 300. Entries dated after the last day are dropped.
        if (day < period.first)
            out.beforePaise = subtractPaise(addPaise(out.beforePaise, entry.debitPaise), entry.creditPaise);
        else if (day <= period.last)
            out.moves.push_back({createdAt, std::move(entry)});
    };
    // A row can be fetched for its name key and still name another record, which is why each one
    // is checked again below.
    const auto payments = sql.all(QStringLiteral("SELECT id, direction, payment_date, amount_paise, tds_paise, mode, reference, party_id, party_key, created_at "
                                                 "FROM payments WHERE account_id = ? AND payment_date <= ? AND (party_key = ? OR party_id = ?)"),
                                  {accountId, period.lastText(), key, party.id});
    for (const db::Row& row : payments) {
        if (!sameParty(party, row.value(QStringLiteral("party_key")).toString(), row.value(QStringLiteral("party_id"))))
            continue;
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const QDate day = QDate::fromString(row.value(QStringLiteral("payment_date")).toString(), Qt::ISODate);
        const qint64 created = row.value(QStringLiteral("created_at")).toLongLong();
        const bool received = row.value(QStringLiteral("direction")).toString() == QLatin1String("in");
        const qint64 amount = row.value(QStringLiteral("amount_paise")).toLongLong();
        const qint64 tds = row.value(QStringLiteral("tds_paise")).toLongLong();
        QString reference = row.value(QStringLiteral("reference")).toString().trimmed();
        if (reference.isEmpty())
            reference = row.value(QStringLiteral("mode")).toString();
        LedgerEntry e{QStringLiteral("receipt-%1").arg(id), day, QStringLiteral("Payment"),
                      received ? QStringLiteral("Payment received") : QStringLiteral("Payment made"), reference, received ? 0 : amount, received ? amount : 0, 0};
        add(day, created, e);
        // The tax goes on the same side as its payment, as an entry of its own: a receipt of 900
        // with 100 deducted gives credits of 900 and 100, together 1000 off what the party owes.
        if (tds > 0)
            add(day, created, {QStringLiteral("tds-%1").arg(id), day, QStringLiteral("TDS"), QStringLiteral("TDS deducted"), reference, received ? 0 : tds,
                               received ? tds : 0, 0});
    }
    // Purchases without a supplier id are all fetched, whatever their name, because the name is
    // turned into a key and compared in code.
    const auto purchases = sql.all(QStringLiteral("SELECT id, supplier_id, supplier_name, total_paise, created_at FROM purchases "
                                                  "WHERE account_id = ? AND created_at < ? AND (supplier_id = ? OR supplier_id IS NULL)"),
                                   {accountId, period.toMs, party.id});
    for (const db::Row& row : purchases) {
        if (!sameParty(party, partyKey(row.value(QStringLiteral("supplier_name")).toString()), row.value(QStringLiteral("supplier_id"))))
            continue;
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const qint64 created = row.value(QStringLiteral("created_at")).toLongLong();
        const QString number = QStringLiteral("Purchase #%1").arg(id);
        add(clock.dayOf(created), created,
            {QStringLiteral("purchase-%1").arg(id), clock.dayOf(created), QStringLiteral("Purchase"), number, number, 0,
             row.value(QStringLiteral("total_paise")).toLongLong(), 0});
    }
    return out;
}

} // namespace qv::server::ledger
