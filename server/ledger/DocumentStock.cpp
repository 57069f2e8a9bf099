#include "ledger/DocumentStock.h"

#include "format/Format.h"
#include "ledger/StockMovements.h"
#include "rules/Lines.h"

#include <QJsonArray>

#include <algorithm>

#include <map>
#include <vector>

namespace qv::server::ledger {

namespace {

struct ItemRef {
    qint64 id = 0;
    QString name;
    QString barcode;
};

// The item a line belongs to, or null.
const ItemRef* matchLine(const std::vector<ItemRef>& items, const QJsonObject& line)
{
    const QString barcode = line.value(QLatin1String("barcode")).toString().trimmed();
    if (!barcode.isEmpty()) {
        for (const ItemRef& item : items) {
            if (item.barcode.trimmed() == barcode)
                return &item;
        }
    }
    const QString name = line.value(QLatin1String("productName")).toString().trimmed();
    if (name.isEmpty())
        return nullptr;
    for (const ItemRef& item : items) {
        if (item.name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

std::vector<ItemRef> accountItems(db::Sql& sql, qint64 accountId)
{
    std::vector<ItemRef> out;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, product_name, barcode FROM items WHERE account_id = ? ORDER BY id"), {accountId}))
        out.push_back({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("product_name")).toString(),
                       row.value(QStringLiteral("barcode")).toString()});
    return out;
}

// Signed quantity per item that the document should have applied now (negative: taken out).
std::map<qint64, double> wantedEffect(const std::vector<ItemRef>& items, const QJsonObject& payload)
{
    std::map<qint64, double> out;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject line = v.toObject();
        if (!billing::lineCounts(line))
            continue;
        if (const ItemRef* item = matchLine(items, line))
            out[item->id] -= qv::toNumber(line.value(QLatin1String("quantity")));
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

} // namespace

bool isSale(const QString& kind, const QJsonObject& payload)
{
    const QString status = payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("status")).toString().trimmed();
    return kind != QLatin1String("quotation") && status.compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) != 0;
}

void applyDocumentStock(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload)
{
    std::map<qint64, double> applied = appliedEffect(sql, accountId, number);
    const bool sale = isSale(kind, payload) && !payload.value(QLatin1String("items")).toArray().isEmpty();
    if (!sale && applied.empty())
        return;
    const std::vector<ItemRef> items = accountItems(sql, accountId);
    const std::map<qint64, double> wanted = sale ? wantedEffect(items, payload) : std::map<qint64, double>{};
    std::map<qint64, double> changes; // ordered by item id: concurrent saves lock items in one order
    for (const auto& [id, quantity] : wanted)
        changes[id] = quantity;
    for (const auto& [id, quantity] : applied)
        changes[id] -= quantity;
    for (const auto& [id, raw] : changes) {
        const double change = quantityChange(0, raw);
        const auto item = std::find_if(items.begin(), items.end(), [id = id](const ItemRef& i) { return i.id == id; });
        if (change == 0 || item == items.end())
            continue; // nothing to do, or the item is gone
        sql.exec(QStringLiteral("UPDATE items SET opening_quantity = opening_quantity + ? WHERE account_id = ? AND id = ?"), {change, accountId, id});
        recordMovement(sql, {.accountId = accountId, .itemId = id, .productName = item->name, .barcode = item->barcode,
                             .reason = change < 0 ? QStringLiteral("sale") : QStringLiteral("sale_return"), .reference = number, .change = change});
    }
}

} // namespace qv::server::ledger
