/*
 * Works out the dates, titles, headings and file name of a report, and whether its invoice list is
 * complete. The functions keep no state and touch neither widgets nor the service. The current day
 * is passed in, so a preset range depends on its arguments alone.
 */
#include "reports/ReportRules.h"

#include "format/Format.h"

#include <QJsonObject>

namespace qv::reports {

const QList<Period>& periods()
{
    // Built once on the first call, so the reference returned stays valid.
    static const QList<Period> list{{QStringLiteral("monthly"), QStringLiteral("Monthly")},
                                    {QStringLiteral("quarterly"), QStringLiteral("Quarterly")},
                                    {QStringLiteral("yearly"), QStringLiteral("Yearly")},
                                    {QStringLiteral("custom"), QStringLiteral("Custom Date")}};
    return list;
}

QString periodLabel(const QString& value)
{
    for (const Period& p : periods())
        if (p.value == value)
            return p.label;
    // An unknown period is shown under its own value.
    return value;
}

std::optional<DateRange> presetRange(const QString& period, const QDate& today)
{
    QDate first;
    int months = 0;
    if (period == QLatin1String("monthly")) {
        first = QDate(today.year(), today.month(), 1);
        months = 1;
    } else if (period == QLatin1String("quarterly")) {
        // Integer division rounds down to the quarter: August gives (8 - 1) / 3 * 3 + 1 = 7, so
        // the first of July.
        first = QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        months = 3;
    } else if (period == QLatin1String("yearly")) {
        first = QDate(today.year(), 1, 1);
        months = 12;
    } else {
        return std::nullopt;
    }
    // One day before the next period starts, which takes care of month lengths and leap years:
    // from 2024-02-01 this gives 2024-02-29.
    const QDate last = first.addMonths(months).addDays(-1);
    return DateRange{first.toString(Qt::ISODate), last.toString(Qt::ISODate)};
}

QString reportTitle(const QString& period)
{
    return periodLabel(period) + QStringLiteral(" Report");
}

QString ledgerHeading(const QJsonArray& customers, const QString& customerId)
{
    if (!customerId.isEmpty()) {
        for (const QJsonValue& v : customers) {
            const QJsonObject c = v.toObject();
            // Both sides are text, so an id sent as a JSON number can match too. A match returns
            // its name even when that is empty.
            if (toText(c.value(QLatin1String("id"))) == customerId)
                return c.value(QLatin1String("fullName")).toString();
        }
    }
    return QStringLiteral("Customer account");
}

QString ledgerAmount(const QJsonValue& value)
{
    return toNumber(value) == 0 ? QStringLiteral("-") : formatRupees(value);
}

QString downloadName(const QString& startDate, const QString& endDate)
{
    return QStringLiteral("financial-report-%1-to-%2.pdf").arg(startDate, endDate);
}

bool invoicesMissing(const QJsonObject& report)
{
    // A report without a summary counts 0 and so is never short; callers test for an empty report
    // themselves. 50 invoices held of 120 counted gives true.
    const qint64 count = report.value(QLatin1String("summary")).toObject().value(QLatin1String("invoiceCount")).toInteger();
    return report.value(QLatin1String("invoices")).toArray().size() < count;
}

} // namespace qv::reports
