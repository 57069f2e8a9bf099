#pragma once
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the inventory screens show of the service's figures, apart from the widgets.
namespace qv::inventory {

// "purchase" → "Purchase", "sale_return" → "Sale Return" …; any other reason reads as itself.
QString reasonLabel(const QString& reason);

struct TagColors {
    QColor background;
    QColor foreground;
};
// The reason tag's colours: purchase green, sale red, sale return yellow, adjustment blue, opening
// grey, anything else neutral.
TagColors reasonColors(const QString& reason);

// "+5", "0", "-3": a signed quantity as sent, with a plus before a positive one.
QString changeText(const QJsonValue& change);
// Green for zero or more, red below zero.
QColor changeColor(const QJsonValue& change);

// The product's name, else its barcode, else "—".
QString productText(const QJsonObject& movement);
// The movement's date and time (5/1/2025, 3:45:12 pm); empty when it has none.
QString movementTime(const QJsonObject& movement);

// The movements of `reason` (every reason when none) whose name, barcode and reference contain the
// search text (trimmed, ignoring case), in the order given.
QJsonArray filterMovements(const QJsonArray& movements, const std::optional<QString>& reason, const QString& search);
// The distinct reasons of the movements, in the order each first occurs.
QStringList reasonOrder(const QJsonArray& movements);

// One bar of the peak-hours chart.
struct PeakBar {
    int hour = 0;
    QString count; // as sent
    double share = 0; // of the busiest hour, 0 to 1
};
// The hours that had bills, busiest first (ties keep the service's order); each bar's share is its
// count over the largest count, or over 1 when every count is below 1.
QList<PeakBar> peakBars(const QJsonArray& peakHours);
// 0 → "12 AM", 9 → "9 AM", 12 → "12 PM", 13 → "1 PM".
QString hourLabel(int hour);

// The inventory reports, in the order offered.
struct Report {
    QString key;
    QString label;
    bool forPeriod = false; // its heading names the period
};
const QList<Report>& reports();
// "· last 30 days"
QString periodNote(int days);

} // namespace qv::inventory
