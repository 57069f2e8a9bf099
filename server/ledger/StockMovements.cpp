#include "ledger/StockMovements.h"

#include <cmath>

namespace qv::server::ledger {

namespace {

// Quantities are typed with at most a few decimals; six keep them exact and drop the noise.
constexpr double kScale = 1e6;

// A null QString binds as SQL NULL; the text columns are NOT NULL.
QString notNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

} // namespace

double quantityChange(double before, double after) { return std::round((after - before) * kScale) / kScale; }

void recordMovement(db::Sql& sql, const StockMovement& m)
{
    if (m.change == 0)
        return;
    sql.change(QStringLiteral("INSERT INTO stock_movements (account_id, item_id, product_name, barcode, reason, reference, quantity_change, "
                            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {m.accountId, m.itemId, notNull(m.productName), notNull(m.barcode), m.reason, notNull(m.reference), m.change, db::nowMs()});
}

} // namespace qv::server::ledger
