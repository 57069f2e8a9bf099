#pragma once
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// What the reports screen works out on its own: the period presets, titles and headings, and how
// ledger amounts read. Every figure comes from the service.
namespace qv::reports {

struct Period {
    QString value; // "monthly", "quarterly", "yearly", "custom"
    QString label; // "Monthly" …
};

// The periods offered, in order.
const QList<Period>& periods();
QString periodLabel(const QString& value);

struct DateRange {
    QString start; // YYYY-MM-DD
    QString end;
};

// The range a preset gives on `today` (a local calendar date): the month, the calendar quarter or
// the year around it. None for "custom", which keeps the dates as they are.
std::optional<DateRange> presetRange(const QString& period, const QDate& today);

// "Monthly Report", "Custom Date Report".
QString reportTitle(const QString& period);

// The `fullName` of the listed customer whose id reads `customerId`, else "Customer account".
QString ledgerHeading(const QJsonArray& customers, const QString& customerId);

// A debit or credit of a ledger entry: the amount in rupees, "-" when zero or absent.
QString ledgerAmount(const QJsonValue& value);

// Whether a financial report holds fewer of its period's invoices than it counts (the service
// answers a page at a time).
bool invoicesMissing(const QJsonObject& report);

// "financial-report-2026-04-01-to-2026-04-30.pdf"
QString downloadName(const QString& startDate, const QString& endDate);

} // namespace qv::reports
