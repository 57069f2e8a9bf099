/*
 * Turns movement records and hourly counts from the service into the texts, colours, filtered
 * lists and bar shares that the screens draw. The functions keep no state between calls, apart
 * from constant tables built on first use. Values are read from JSON through toText() and
 * toNumber(): the number decides signs, order and shares, while the text is what gets shown.
 * reports() is the shared list that fixes which reports exist and in what order.
 */
#include "inventory/InventoryText.h"

#include "format/Format.h"

#include <QSet>

#include <algorithm>

namespace qv::inventory {

namespace {

QString field(const QJsonObject& record, const char* name) { return toText(record.value(QLatin1String(name))); }

} // namespace

QString reasonLabel(const QString& reason)
{
    static const QList<QPair<QString, QString>> labels{{QStringLiteral("purchase"), QStringLiteral("Purchase")},
                                                       {QStringLiteral("sale"), QStringLiteral("Sale")},
                                                       {QStringLiteral("sale_return"), QStringLiteral("Sale Return")},
                                                       {QStringLiteral("purchase_return"), QStringLiteral("Purchase Return")},
                                                       {QStringLiteral("adjustment"), QStringLiteral("Adjustment")},
                                                       {QStringLiteral("opening"), QStringLiteral("Opening")}};
    for (const auto& [key, label] : labels)
        if (key == reason)
            return label;
    return reason;
}

// The reasons are matched by their exact service keys, as in reasonLabel(), so a new reason needs
// an entry in both or it shows its raw key in the neutral colours.
TagColors reasonColors(const QString& reason)
{
    if (reason == QLatin1String("purchase"))
        return {QColor(0xdc, 0xfc, 0xe7), QColor(0x16, 0x65, 0x34)};
    if (reason == QLatin1String("sale"))
        return {QColor(0xfe, 0xe2, 0xe2), QColor(0x99, 0x1b, 0x1b)};
    if (reason == QLatin1String("sale_return") || reason == QLatin1String("purchase_return"))
        return {QColor(0xfe, 0xf9, 0xc3), QColor(0x85, 0x4d, 0x0e)};
    if (reason == QLatin1String("adjustment"))
        return {QColor(0xdb, 0xea, 0xfe), QColor(0x1e, 0x40, 0xaf)};
    if (reason == QLatin1String("opening"))
        return {QColor(0xe2, 0xe8, 0xf0), QColor(0x33, 0x41, 0x55)};
    return {QColor(0xee, 0xf2, 0xf7), QColor(0x47, 0x55, 0x69)};
}

QString changeText(const QJsonValue& change)
{
    const double value = toNumber(change);
    if (value > 0)
        return QLatin1Char('+') + toText(change);
    // Zero is written out here, so a value that counts as zero never shows its sent form or a
    // sign. A negative value falls through, as its own text already carries the minus.
    if (value == 0)
        return QStringLiteral("0");
    return toText(change);
}

QColor changeColor(const QJsonValue& change)
{
    return toNumber(change) < 0 ? QColor(0xdc, 0x26, 0x26) : QColor(0x16, 0xa3, 0x4a);
}

QString productText(const QJsonObject& movement)
{
    for (const char* name : {"productName", "barcode"}) {
        const QString text = field(movement, name);
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("—");
}

QString movementTime(const QJsonObject& movement)
{
    const QJsonValue at = movement.value(QLatin1String("createdAt"));
    // The text is tested first so that a movement without a time gives an empty string and never
    // reaches the formatter.
    return field(movement, "createdAt").isEmpty() ? QString() : formatDateTimeIN(at);
}

QJsonArray filterMovements(const QJsonArray& movements, const std::optional<QString>& reason, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    QJsonArray shown;
    for (const QJsonValue& value : movements) {
        const QJsonObject m = value.toObject();
        // No value in the optional lets every reason pass, while an empty string in it keeps only
        // the movements whose reason text is empty.
        if (reason && field(m, "reason") != *reason)
            continue;
        if (!needle.isEmpty()) {
            // The three fields are searched as one line joined by spaces, so a search may run
            // across them: "tea 890" finds the name "Green Tea" with the barcode "8901".
            const QString haystack = QStringList{field(m, "productName"), field(m, "barcode"), field(m, "reference")}.join(QLatin1Char(' '));
            if (!haystack.toLower().contains(needle))
                continue;
        }
        shown.append(m);
    }
    return shown;
}

QStringList reasonOrder(const QJsonArray& movements)
{
    QStringList order;
    // The set answers whether a reason was seen; the list keeps the order, which a QSet does not.
    QSet<QString> seen;
    for (const QJsonValue& value : movements) {
        const QString reason = field(value.toObject(), "reason");
        if (!seen.contains(reason)) {
            seen.insert(reason);
            order << reason;
        }
    }
    return order;
}

QList<PeakBar> peakBars(const QJsonArray& peakHours)
{
    struct Entry {
        PeakBar bar;
        double count;
    };
    QList<Entry> entries;
    // Starting at 1 keeps the division below away from zero. Counts of 4, 8 and 0 give a largest
    // of 8, so the bars come out as 8 with share 1 and 4 with share 0.5, and the hour with 0 is
    // left out.
    double largest = 1;
    for (const QJsonValue& value : peakHours) {
        const QJsonObject h = value.toObject();
        const double count = toNumber(h.value(QLatin1String("count")));
        largest = std::max(largest, count);
        if (count > 0)
            entries.append({PeakBar{int(toNumber(h.value(QLatin1String("hour")))), field(h, "count"), 0}, count});
    }
    // The sort compares the numeric counts, not the sent texts, and is stable so that hours with
    // equal counts keep their order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.count > b.count; });
    QList<PeakBar> bars;
    for (Entry& e : entries) {
        e.bar.share = e.count / largest;
        bars.append(e.bar);
    }
    return bars;
}

QString hourLabel(int hour)
{
    // Expects an hour from 0 to 23. The remainder is 0 at both midnight and noon, which a clock
    // shows as 12: 0 gives "12 AM", 12 gives "12 PM" and 23 gives "11 PM".
    const int onClock = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(onClock) + (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

const QList<Report>& reports()
{
    // Each key must match a branch in the build() function of the report bodies, or that report
    // opens empty. The first entry is also the fallback for an unknown key, so the list must not
    // be empty.
    static const QList<Report> list{
        {QStringLiteral("summary"), QStringLiteral("Stock Summary"), false},
        {QStringLiteral("valuation"), QStringLiteral("Inventory Valuation"), false},
        {QStringLiteral("ledger"), QStringLiteral("Stock Ledger / Movement"), true},
        {QStringLiteral("lowStock"), QStringLiteral("Low Stock Report"), false},
        {QStringLiteral("outOfStock"), QStringLiteral("Out of Stock Report"), false},
        {QStringLiteral("purchases"), QStringLiteral("Purchase Report"), true},
        {QStringLiteral("sales"), QStringLiteral("Sales Report"), true},
        {QStringLiteral("profit"), QStringLiteral("Profit Report"), true},
        {QStringLiteral("fastMoving"), QStringLiteral("Fast Moving Products"), true},
        {QStringLiteral("slowMoving"), QStringLiteral("Slow Moving Products"), true},
        {QStringLiteral("deadStock"), QStringLiteral("Dead Stock Report"), true},
        {QStringLiteral("expiry"), QStringLiteral("Expiry Report"), false},
    };
    return list;
}

QString periodNote(int days) { return QStringLiteral("· last %1 days").arg(days); }

} // namespace qv::inventory
