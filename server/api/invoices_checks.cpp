/*
 * Refuses a billing document whose figures are out of bounds, the payment's first and then line by
 * line, stopping at the first one that fails. The document's total is a separate call because it
 * takes paise already worked out.
 */
#include "api/invoices_checks.h"

#include "api/Fields.h"
#include "http/Http.h"
#include "rules/Lines.h"

#include <QJsonArray>

namespace qv::server::api::invoices {

using http::HttpError;

void checkAmounts(const QJsonObject& payload)
{
    const QJsonObject payment = payload.value(QLatin1String("payment")).toObject();
    boundedNumber(payment.value(QLatin1String("discount")), kAmountBound, QStringLiteral("The discount"));
    boundedNumber(payment.value(QLatin1String("taxRate")), kTaxRateBound, QStringLiteral("The tax rate"));
    const QJsonArray items = payload.value(QLatin1String("items")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        if (!billing::lineCounts(item))
            continue;
        const auto field = [&](const char* key, Bound bound, const char* label) {
            return boundedNumber(item.value(QLatin1String(key)), bound, QStringLiteral("Line %1: the %2").arg(i + 1).arg(QLatin1String(label)));
        };
        const double quantity = field("quantity", kQuantityBound, "quantity");
        field("taxRate", kTaxRateBound, "tax rate");
        for (const auto& [key, label] : {std::pair{"rate", "rate"}, std::pair{"mrp", "MRP"}, std::pair{"cost", "cost"}}) {
            // Two factors can each be within bounds while their product is not.
            if (kAmountBound.exceededBy(quantity * field(key, kAmountBound, label)))
                throw HttpError(422, QStringLiteral("Line %1: quantity × %2 is too large.").arg(i + 1).arg(QLatin1String(label)));
        }
    }
}

void checkTotal(qint64 totalPaise)
{
    // The limit itself is refused too, on either side of zero.
    if (totalPaise >= kMaxPaise || totalPaise <= -kMaxPaise)
        throw HttpError(422, QStringLiteral("The document total is too large."));
}

} // namespace qv::server::api::invoices
