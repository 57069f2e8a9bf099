#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The business's parties, customers and vendors alike: "/api/customers".
namespace qv::customers {

// What a list request asks for; the defaults are the service's own.
struct ListQuery {
    int page = 1;
    int pageSize = 4;
    QString search;
    QString type = QStringLiteral("customer"); // "customer" or "vendor"
};

// The fields of a create or update body, in the order they are sent.
const QStringList& bodyFields();

// GET /api/customers?page=&pageSize=&q=&type= → { customers, pagination: { total, totalPages } }
QFuture<QJsonObject> listCustomers(const ListQuery& query);
// GET /api/customers/{id} → { customer }
QFuture<QJsonObject> getCustomer(qint64 id);
// POST /api/customers { fullName, partyType, phoneCountryCode, phone, … }
QFuture<QJsonObject> createCustomer(const QJsonObject& body);
// PUT /api/customers/{id}, same body
QFuture<QJsonObject> updateCustomer(qint64 id, const QJsonObject& body);
// DELETE /api/customers/{id}
QFuture<QJsonObject> deleteCustomer(qint64 id);

} // namespace qv::customers
