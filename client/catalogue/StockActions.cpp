// Stock in and stock out, for one item or for every visible item of the page.
#include "catalogue/ProductText.h"
#include "catalogue/ProductsDashboard.h"

#include <QStringList>

namespace qv {

namespace {

QString nameOf(const QJsonObject& item) { return item.value(QLatin1String("productName")).toString(); }

// `note` names the change in the stock ledger.
QFuture<QJsonObject> sendChange(const QJsonObject& item, double change, const QString& note)
{
    return items::changeStock(item.value(QLatin1String("id")).toInteger(), change, note);
}

} // namespace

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
    const std::optional<QJsonObject> item = rowById(id);
    if (!item || m_busy || catalogue::isService(*item))
        return;
    const QString text = (stockIn ? QStringLiteral("Stock In") : QStringLiteral("Stock Out")) + QStringLiteral(" quantity for \"")
                         + nameOf(*item) + QLatin1Char('"');
    const std::optional<double> quantity = askQuantity(text);
    if (!quantity)
        return;
    if (!stockIn && catalogue::quantityOf(*item) - *quantity < 0) {
        setErrorText(catalogue::kNotEnoughStock);
        return;
    }
    setBusy(true);
    setErrorText(QString());
    sendChange(*item, stockIn ? *quantity : -*quantity, stockIn ? QStringLiteral("Stock in") : QStringLiteral("Stock out"))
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
    const QJsonArray rows = catalogue::stockRows(visibleRows()); // services hold no stock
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
        for (const QJsonValue& row : rows)
            if (catalogue::quantityOf(row.toObject()) - *quantity < 0) {
                setErrorText(catalogue::kBulkNotEnough);
                return;
            }
    }
    sendBulk(rows, *quantity, stockIn);
}

void ProductsDashboard::sendBulk(const QJsonArray& rows, double quantity, bool stockIn)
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
            m_errorAfterLoad = QStringLiteral("Stock changed for %1 of %2 items. Not changed: %3.")
                                   .arg(count - run->failed.size())
                                   .arg(count)
                                   .arg(run->failed.join(QStringLiteral("; ")));
        reloadAfterStockChange();
    };
    for (const QJsonValue& value : rows) {
        const QJsonObject item = value.toObject();
        sendChange(item, stockIn ? quantity : -quantity, stockIn ? QStringLiteral("Bulk stock in") : QStringLiteral("Bulk stock out"))
            .then(this, [finish](const QJsonObject&) { finish(); })
            .onFailed(this, [finish, run, item](const ApiError& error) {
                run->failed << QLatin1Char('"') + nameOf(item) + QStringLiteral("\" (") + error.message() + QLatin1Char(')');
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
