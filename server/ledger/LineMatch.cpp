/*
 * Reads an account's items once and indexes them by id, barcode and folded name, each index
 * holding positions in the item vector. For a document line, match tries the indexes in that order
 * and moves on when one has no hit. The items are not read again, so a matcher reflects the
 * catalogue as it was when constructed.
 */
#include "ledger/LineMatch.h"

#include <QJsonValue>

namespace qv::server::ledger {

namespace {

QString nameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

// A line's productId as a number or numeric text; 0 when it has none.
qint64 productId(const QJsonObject& line)
{
    const QJsonValue v = line.value(QLatin1String("productId"));
    // A number with a fraction, like text that is not a whole number, comes out as 0 and so counts
    // as no id.
    if (v.isDouble())
        return v.toInteger();
    return v.isString() ? v.toString().trimmed().toLongLong() : 0;
}

} // namespace

bool isServiceType(const QString& itemType) { return itemType.trimmed().compare(QLatin1String("Service"), Qt::CaseInsensitive) == 0; }

ItemMatcher::ItemMatcher(db::Sql& sql, qint64 accountId)
{
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, item_type, product_name, barcode FROM items WHERE account_id = ? ORDER BY id"),
                                      {accountId}))
        m_items.push_back({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("product_name")).toString(),
                           row.value(QStringLiteral("barcode")).toString(), isServiceType(row.value(QStringLiteral("item_type")).toString())});
    for (qsizetype i = 0; i < qsizetype(m_items.size()); ++i) {
        const ItemRef& item = m_items[size_t(i)];
        m_byId.insert(item.id, i);
        // Rows arrive in id order and the first holder of a key keeps it: if items 4 and 9 are
        // both named "Pen", a line naming "pen" gets 4.
        if (const QString barcode = item.barcode.trimmed(); !barcode.isEmpty() && !m_byBarcode.contains(barcode))
            m_byBarcode.insert(barcode, i);
        if (const QString name = nameKey(item.name); !name.isEmpty() && !m_byName.contains(name))
            m_byName.insert(name, i);
    }
}

const ItemRef* ItemMatcher::byId(qint64 id) const
{
    const auto it = m_byId.find(id);
    // The pointer leads into the matcher's own vector, so it must not outlive the matcher.
    return it == m_byId.end() ? nullptr : &m_items[size_t(*it)];
}

const ItemRef* ItemMatcher::match(const QJsonObject& line) const
{
    if (const qint64 id = productId(line); id > 0) {
        if (const ItemRef* item = byId(id))
            return item;
    }
    const QString barcode = line.value(QLatin1String("barcode")).toString().trimmed();
    if (!barcode.isEmpty()) {
        if (const auto it = m_byBarcode.find(barcode); it != m_byBarcode.end())
            return &m_items[size_t(*it)];
    }
    const QString name = nameKey(line.value(QLatin1String("productName")).toString());
    if (name.isEmpty())
        return nullptr;
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &m_items[size_t(*it)];
}

} // namespace qv::server::ledger
