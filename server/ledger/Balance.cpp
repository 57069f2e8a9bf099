/*
 * Settles what is paid and what is due in paise; the row form reads stored columns and hands them
 * to the same rule as the direct form.
 */
#include "ledger/Balance.h"

#include "rules/DocumentKinds.h"

#include <algorithm>

namespace qv::server::ledger {

namespace {
bool isStatus(const QString& status, const char* name) { return status.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }
} // namespace

Balance documentBalance(const QString& kind, const QString& status, qint64 totalPaise, qint64 settledPaise, qint64 credited)
{
    if (billing::documentKind(kind).saleSign <= 0 || isStatus(status, "Cancelled"))
        return {settledPaise, 0};
    // Only with nothing settled does the status decide; once payments exist, their sum counts even
    // on a sale marked "Paid".
    if (settledPaise == 0 && isStatus(status, "Paid"))
        return {totalPaise, 0};
    // For example a total of 10000 with 4000 settled and 1000 credited leaves 5000 due.
    return {settledPaise, std::max<qint64>(0, totalPaise - settledPaise - credited)};
}

Balance purchaseBalance(qint64 totalPaise, qint64 settledPaise) { return {settledPaise, std::max<qint64>(0, totalPaise - settledPaise)}; }

Balance rowBalance(const db::Row& row)
{
    return documentBalance(row.value(QStringLiteral("document_type")).toString(), row.value(QStringLiteral("status")).toString(),
                           row.value(QStringLiteral("total_paise")).toLongLong(), row.value(QStringLiteral("settled_paise")).toLongLong(),
                           row.value(QStringLiteral("credited_paise")).toLongLong());
}

} // namespace qv::server::ledger
