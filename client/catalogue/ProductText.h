#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the products screen shows of an item record, and the rules of its stock figures and prompts.
namespace qv::catalogue {

// "18% incl. tax" / "18% excl. tax".
QString taxCaption(const QJsonValue& rate, bool inclusive);
// Whether a tax mode means the price includes tax ("with_tax").
bool includesTax(const QJsonValue& mode);
// Up to the first four custom fields with a label or a value, as "label: value" ("-" for no value).
QStringList customFieldPreview(const QJsonObject& item);
// Two initials of the name (or the SKU when there is no name), "IN" when there are none.
QString itemInitials(const QJsonObject& item);
// The time of the last change as a short weekday and a 12-hour time ("Tue 3:45 pm"), local time.
QString lastUpdatedText(const QJsonObject& item);
// The quantity in stock; missing or empty as 0.
double quantityOf(const QJsonObject& item);
// True for an item of type "Service" (any letter case): it holds no stock, has no stock buttons and
// stands in no stock figure.
bool isService(const QJsonObject& item);
// The rows that hold stock (services left out).
QJsonArray stockRows(const QJsonArray& rows);

// The four stock figures of the rows on screen; services are left out.
struct StockSummary {
    int lowCount = 0;
    double lowQuantity = 0;
    int positiveCount = 0;
    double positiveQuantity = 0;
    double saleValue = 0;
    double purchaseValue = 0;
};
StockSummary stockSummary(const QJsonArray& rows);
// "2 Items (5 Qty)"
QString countFigure(int count, double quantity);

// The distinct non-empty categories of the rows, in order of first appearance.
QStringList categoryChoices(const QJsonArray& rows);
// The rows of `category` (exact match), or all rows when it is empty.
QJsonArray rowsInCategory(const QJsonArray& rows, const QString& category);

// A typed stock quantity: a finite decimal number above 0 (blanks around it allowed); none otherwise.
std::optional<double> readStockQuantity(const QString& answer);

inline const QString kInvalidQuantity = QStringLiteral("Enter a valid stock quantity.");
inline const QString kNotEnoughStock = QStringLiteral("Stock out quantity cannot be greater than available stock.");
inline const QString kNoBulkItems = QStringLiteral("No inventory items available for bulk stock update.");
inline const QString kBulkNotEnough = QStringLiteral("One or more items do not have enough stock for this stock out quantity.");

} // namespace qv::catalogue
