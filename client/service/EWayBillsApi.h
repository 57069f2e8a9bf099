#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// E-way bills through the service's GSP connection: "/api/eway-bills".
namespace qv::ewaybills {

// GET /api/eway-bills/gsp/status → { gsp: { configured, provider, gstin, baseUrl, missing } }
QFuture<QJsonObject> gspStatus();
// POST /api/eway-bills/gsp/connect { provider, baseUrl, generatePath, gstin, username, password } → { gsp }
QFuture<QJsonObject> connectGsp(const QJsonObject& form);
// POST /api/eway-bills/{number}/generate with the prepared details, fields in the screen's order.
QFuture<QJsonObject> generateEwayBill(const QString& invoiceNumber, const QJsonObject& details);

// The generate body's fields, in the order they are sent.
const QStringList& generateFields();

} // namespace qv::ewaybills
