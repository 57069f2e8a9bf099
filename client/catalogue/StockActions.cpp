// Stock in and stock out, for one item or for every visible item of the page.
#include "catalogue/ProductText.h"
#include "catalogue/ProductsDashboard.h"

#include <QStringList>

namespace qv {

using items::Item;

std::optional<double> ProductsDashboard::askQuantity(const QString& text)
{
    const std::optional<QString> answer = m_prompt(this, text, QStringLiteral("1"));
    if (!answer)
        return std::nullopt;
    const std::optional<double> quantity = catalogue::readStockQuantity(*answer);
    if (!quantity)
        setErrorText(catalogue::kInvalidQuantity);
    return quantity;
}

void ProductsDashboard::stockChange(qint64 id, bool stockIn)
{
    const std::optional<Item> item = rowById(id);
    if (!item || m_busy || item->isService())
        return;
    const QString text = (stockIn ? QStringLiteral("Stock In") : QStringLiteral("Stock Out")) + QStringLiteral(" quantity for \"")
                         + item->productName + QLatin1Char('"');
    const std::optional<double> quantity = askQuantity(text);
    if (!quantity)
        return;
    if (!stockIn && item->stock() - *quantity < 0) {
        setErrorText(catalogue::kNotEnoughStock);
        return;
    }
    setBusy(true);
    setErrorText(QString());
    // `note` names the change in the stock ledger.
    items::changeStock(id, stockIn ? *quantity : -*quantity, stockIn ? QStringLiteral("Stock in") : QStringLiteral("Stock out"))
        .then(this,
              [this](const QJsonObject&) { reloadAfterStockChange(); })
        .onFailed(this, [this](const ApiError& error) {
            setBusy(false);
            setErrorText(error.message());
        });
}

void ProductsDashboard::bulkStock(bool stockIn)
{
    if (m_busy)
        return;
    const QList<Item> rows = catalogue::stockRows(visibleRows()); // services hold no stock
    if (rows.isEmpty()) {
        setErrorText(catalogue::kNoBulkItems);
        return;
    }
    const QString text = QStringLiteral("Enter ") + (stockIn ? QStringLiteral("stock in") : QStringLiteral("stock out"))
                         + QStringLiteral(" quantity for %1 visible item(s)").arg(rows.size());
    const std::optional<double> quantity = askQuantity(text);
    if (!quantity)
        return;
    if (!stockIn) {
        for (const Item& row : rows)
            if (row.stock() - *quantity < 0) {
                setErrorText(catalogue::kBulkNotEnough);
                return;
            }
    }
    sendBulk(rows, *quantity, stockIn);
}

void ProductsDashboard::sendBulk(const QList<Item>& rows, double quantity, bool stockIn)
{
    setBusy(true);
    setErrorText(QString());
    struct Run {
        qsizetype pending = 0;
        QStringList failed;
    };
    auto run = std::make_shared<Run>();
    run->pending = rows.size();
    const qsizetype count = rows.size();
    // Every update goes at once; when all have answered the list is read again, so that no stale
    // quantity stays on screen, and any failures are named.
    auto finish = [this, run, count] {
        if (--run->pending > 0)
            return;
        if (!run->failed.isEmpty())
            setErrorAfterLoad(QStringLiteral("Stock changed for %1 of %2 items. Not changed: %3.")
                                   .arg(count - run->failed.size())
                                   .arg(count)
                                   .arg(run->failed.join(QStringLiteral("; "))));
        reloadAfterStockChange();
    };
    for (const Item& item : rows) {
        items::changeStock(item.id, stockIn ? quantity : -quantity, stockIn ? QStringLiteral("Bulk stock in") : QStringLiteral("Bulk stock out"))
            .then(this, [finish](const QJsonObject&) { finish(); })
            .onFailed(this, [finish, run, name = item.productName](const ApiError& error) {
                run->failed << QLatin1Char('"') + name + QStringLiteral("\" (") + error.message() + QLatin1Char(')');
                finish();
            });
    }
}

void ProductsDashboard::reloadAfterStockChange()
{
    // The stock-out check reads the rows, so they must be the stored ones again before the next
    // change: the screen stays busy until the list has answered.
    m_busyUntilLoad = true;
    load();
}

} // namespace qv
