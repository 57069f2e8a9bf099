#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// E-way bills through the service's GSP connection: "/api/eway-bills".
namespace qv::ewaybills {

// GET /api/eway-bills/gsp/status → { gsp: { configured, provider, gstin, baseUrl, missing } }
QFuture<QJsonObject> gspStatus();
// POST /api/eway-bills/gsp/connect { provider, baseUrl, generatePath, cancelPath, gstin, username, password }
// → { gsp, message }
QFuture<QJsonObject> connectGsp(const QJsonObject& form);
// POST /api/eway-bills/{number}/generate with the prepared details, fields in the screen's order.
QFuture<QJsonObject> generateEwayBill(const QString& invoiceNumber, const QJsonObject& details);
// POST /api/eway-bills/{number}/cancel { reasonCode, remark }: the service cancels it at the portal
// through the GSP → { ewayBill, message }.
QFuture<QJsonObject> cancelEwayBill(const QString& invoiceNumber, int reasonCode, const QString& remark);

// The generate body's fields, in the order they are sent.
const QStringList& generateFields();

} // namespace qv::ewaybills
