#pragma once
#include <QJsonObject>
#include <QString>

namespace qv::server::http {
class JsonBody;
}

// The e-way bill as the portal takes it, built from a stored billing document and the details the
// screen prepared.
namespace qv::server::integrations {

// The screen's details, checked (422 naming the field otherwise). Texts are kept as entered.
struct EwayDetails {
    QString transporterName, transporterId, vehicleNumber;
    QJsonValue distanceKm; // a number ≥ 0, or ""
    QString supplyType; // "O" or "I"
    QString transportMode; // "1" road … "4" ship
    QString subSupplyType, transactionType, vehicleType; // the screen's choice texts
    QString transporterDocNo, transporterDocDate; // date as yyyy-MM-dd or ""
    QString dispatchFrom, shippingTo; // full address texts

    // The fields as stored in the document's ewayBill, in the request's names.
    QJsonObject toJson() const;
};

EwayDetails readEwayDetails(const http::JsonBody& body);

// What the portal needs besides the document: the supplier's GSTIN (the connected GSP account's
// when the document carries none) and the document's creation time for a missing issue date.
struct EwaySource {
    QString number;
    QJsonObject payload;
    qint64 createdAtMs = 0;
    QString supplierGstin;
};

// The portal's generate request: supply and document details, both parties with GSTIN, name,
// address, place, pincode and state code, transaction type, value totals, transport part A/B, and
// one itemList entry per counting line with HSN, quantity, unit, taxable value and CGST/SGST rates.
QJsonObject portalRequest(const EwaySource& source, const EwayDetails& details);

// The portal's codes for the screen's choices; empty for an unknown text.
QString subSupplyCode(const QString& text);
int transactionTypeCode(const QString& text);

} // namespace qv::server::integrations
