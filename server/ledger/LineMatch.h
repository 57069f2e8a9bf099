#pragma once
#include "db/Database.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <vector>

// Which item of the account a document or purchase line belongs to: by productId when the line
// names one of the account's items, else by barcode (trimmed, non-empty, exact), else by product name
// (trimmed, case-insensitive, exact). Among items sharing a barcode or name the oldest wins. Services
// match too (figures name them), but they hold no stock: nothing moves theirs.
namespace qv::server::ledger {

// True for the item type "Service" (trimmed, any letter case).
bool isServiceType(const QString& itemType);

struct ItemRef {
    qint64 id = 0;
    QString name;
    QString barcode;
    bool service = false;
    bool holdsStock() const { return !service; }
};

class ItemMatcher {
public:
    // The account's items.
    ItemMatcher(db::Sql& sql, qint64 accountId);

    // The item the line belongs to, or null.
    const ItemRef* match(const QJsonObject& line) const;
    const ItemRef* byId(qint64 id) const;
    bool empty() const { return m_items.empty(); }

private:
    std::vector<ItemRef> m_items; // by id
    QHash<qint64, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byBarcode;
    QHash<QString, qsizetype> m_byName; // case-folded
};

} // namespace qv::server::ledger
