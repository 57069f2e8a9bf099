#pragma once
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// What a purchase carries for input tax credit: the supplier's GSTIN and State (from the vendor
// record when the body names none), the supplier's bill number and date, reverse charge, and per
// line the tax rate and whether the cost includes tax. The tax comes from the GST engine: IGST when
// the supplier's State differs from the business's, CGST and SGST otherwise. A body without any of
// it is stored and totalled as before.
namespace qv::server::api::purchases {

struct TaxDetails {
    QJsonObject payload; // the stored payload: the lines with their tax fields, the details and the tax figures
    qint64 totalPaise = 0; // taxable value plus tax (without the tax under reverse charge); the lines' own total without tax data
    QString billDate;    // YYYY-MM-DD or empty
};

// Reads and checks the details of `body` (422 on a bad GSTIN, State, date or rate) and computes
// the tax. `storedLines` are the lines as stored, in the order of the body's `items`.
TaxDetails readTaxDetails(db::Sql& sql, qint64 accountId, const http::JsonBody& body, const std::optional<qint64>& supplierId,
                          const QJsonArray& storedLines, qint64 linesTotalPaise);

// Keeps the purchase's bill date beside it, for returns by period.
void storeBillDate(db::Sql& sql, qint64 accountId, qint64 purchaseId, const QString& billDate);

} // namespace qv::server::api::purchases
