/*
 * Keeps item stock in step with a document by working out the signed quantity per item it should
 * have applied, summing what its earlier movements did apply, and posting the difference to both
 * items and stock_movements. The movements are the only memory of earlier saves, so the stock
 * update and its movement must stay together.
 */
#include "ledger/DocumentStock.h"

#include "format/Format.h"
#include "ledger/LineMatch.h"
#include "ledger/StockMovements.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Notes.h"

#include <QJsonArray>

#include <map>
#include <vector>

namespace qv::server::ledger {

namespace {

// Signed quantity per item that the document should have applied now (negative: taken out, positive:
// brought back by a sales return).
std::map<qint64, double> wantedEffect(const ItemMatcher& items, int direction, const QJsonObject& payload)
{
    std::map<qint64, double> out;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject line = v.toObject();
        if (!billing::lineCounts(line))
            continue;
        // Lines of the same item add up, so two lines of 2 and 3 sold give -5 for it.
        if (const ItemRef* item = items.match(line); item && item->holdsStock())
            out[item->id] += direction * qv::toNumber(line.value(QLatin1String("quantity")));
    }
    return out;
}

std::map<qint64, double> appliedEffect(db::Sql& sql, qint64 accountId, const QString& number)
{
    std::map<qint64, double> out;
    const auto rows = sql.all(QStringLiteral("SELECT item_id, SUM(quantity_change) AS applied FROM stock_movements "
                                             "WHERE account_id = ? AND reference = ? AND reason IN ('sale', 'sale_return') GROUP BY item_id"),
                              {accountId, number});
    for (const db::Row& row : rows)
        out[row.value(QStringLiteral("item_id")).toLongLong()] = row.value(QStringLiteral("applied")).toDouble();
    return out;
}

bool isCancelled(const QJsonObject& payload)
{
    const QString status = payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("status")).toString().trimmed();
    return status.compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isSale(const QString& kind, const QJsonObject& payload)
{
    return billing::documentKind(kind).saleSign != 0 && !isCancelled(payload);
}

void applyDocumentStock(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload)
{
    std::map<qint64, double> applied = appliedEffect(sql, accountId, number);
    const int direction = billing::stockDirection(kind, payload);
    // A document without lines counts as moving nothing, so whatever it applied before is given
    // back below.
    const bool moves = direction != 0 && !isCancelled(payload) && !payload.value(QLatin1String("items")).toArray().isEmpty();
    if (!moves && applied.empty())
        return;
    const ItemMatcher items(sql, accountId);
    const std::map<qint64, double> wanted = moves ? wantedEffect(items, direction, payload) : std::map<qint64, double>{};
    std::map<qint64, double> changes; // ordered by item id: concurrent saves lock items in one order
    for (const auto& [id, quantity] : wanted)
        changes[id] = quantity;
    // An item no longer on the document starts from 0 here, so its earlier effect is reversed.
    // With -5 applied and -3 wanted, the change is +2.
    for (const auto& [id, quantity] : applied)
        changes[id] -= quantity;
    for (const auto& [id, raw] : changes) {
        const double change = quantityChange(0, raw);
        const ItemRef* item = items.byId(id);
        if (change == 0 || !item)
            continue; // nothing to do, or the item is gone
        sql.change(QStringLiteral("UPDATE items SET opening_quantity = opening_quantity + ? WHERE account_id = ? AND id = ?"), {change, accountId, id});
        // The reason follows the sign of the change, not the kind of document: lowering a sold
        // quantity is written as "sale_return". appliedEffect sums both reasons, so the next save
        // still starts from the net effect.
        recordMovement(sql, {.accountId = accountId, .itemId = id, .productName = item->name, .barcode = item->barcode,
                             .reason = change < 0 ? QStringLiteral("sale") : QStringLiteral("sale_return"), .reference = number, .change = change});
    }
}

} // namespace qv::server::ledger
