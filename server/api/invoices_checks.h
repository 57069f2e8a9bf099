#pragma once
#include <QJsonObject>
#include <QtGlobal>

// The amounts a billing document may carry, checked before it is stored.
namespace qv::server::api::invoices {

// Every counting line's quantity, rate, MRP, cost and tax rate, and the payment's discount and tax
// rate: finite, not negative, within the bounds of api/Fields.h; a line's quantity × rate (or × cost,
// × MRP) must be an amount in paise too. 422 naming the line and the field.
void checkAmounts(const QJsonObject& payload);
// 422 when the document's total is beyond the bounds.
void checkTotal(qint64 totalPaise);

} // namespace qv::server::api::invoices
