#pragma once
#include "service/ItemsApi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the products screen shows of an item record, and the rules of its stock figures and prompts.
namespace qv::catalogue {

using items::Item;

// "18% incl. tax" / "18% excl. tax".
QString taxCaption(std::optional<double> rate, bool inclusive);
// Whether a tax mode means the price includes tax ("with_tax").
bool includesTax(const QString& mode);
// Up to the first four custom fields with a label or a value, as "label: value" ("-" for no value).
QStringList customFieldPreview(const Item& item);
// Two initials of the name (or the SKU when there is no name), "IN" when there are none.
QString itemInitials(const Item& item);
// The time of the last change as a short weekday and a 12-hour time ("Tue 3:45 pm"), local time.
QString lastUpdatedText(const Item& item);
// The rows that hold stock (services, which have no stock buttons and stand in no stock figure,
// left out).
QList<Item> stockRows(const QList<Item>& rows);

// The four stock figures of the rows on screen; services are left out.
struct StockSummary {
    int lowCount = 0;
    double lowQuantity = 0;
    int positiveCount = 0;
    double positiveQuantity = 0;
    double saleValue = 0;
    double purchaseValue = 0;
};
StockSummary stockSummary(const QList<Item>& rows);
// "2 Items (5 Qty)"
QString countFigure(int count, double quantity);

// The distinct non-empty categories of the rows, in order of first appearance.
QStringList categoryChoices(const QList<Item>& rows);
// The rows of `category` (exact match), or all rows when it is empty.
QList<Item> rowsInCategory(const QList<Item>& rows, const QString& category);

// A typed stock quantity: a finite decimal number above 0 (blanks around it allowed); none otherwise.
std::optional<double> readStockQuantity(const QString& answer);

inline const QString kInvalidQuantity = QStringLiteral("Enter a valid stock quantity.");
inline const QString kNotEnoughStock = QStringLiteral("Stock out quantity cannot be greater than available stock.");
inline const QString kNoBulkItems = QStringLiteral("No inventory items available for bulk stock update.");
inline const QString kBulkNotEnough = QStringLiteral("One or more items do not have enough stock for this stock out quantity.");

} // namespace qv::catalogue
