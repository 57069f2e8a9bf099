#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The business's parties, customers and vendors alike: "/api/customers".
namespace qv::customers {

// One party as the service stores it.
struct Party : api::Record<Party> {
    qint64 id = 0; // 0 for one not stored yet
    QString fullName;
    QString partyType; // "customer" or "vendor"
    QString phoneCountryCode;
    QString phone;
    QString email;
    QString gstin;
    QString stateCode;
    QString billingAddress;
    QString shippingAddress;
    QString openingBalanceType; // "debit" (the party owes the business) or "credit"
    std::optional<double> openingBalanceAmount;
    bool tdsEnabled = false;
    QString notes;
    QString tags;
    QString discount;
    QString ccEmails;
    QString pricelist;
    QString creditLimit;
    QString createdAt;
    QString updatedAt;

    static const QList<api::Field<Party>>& fields();
    bool operator==(const Party&) const = default;
};
using Page = api::Page<Party>;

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
Page readPage(const QJsonObject& answer);
// GET /api/customers/{id} → { customer }
QFuture<QJsonObject> getCustomer(qint64 id);
// POST /api/customers { fullName, partyType, phoneCountryCode, phone, … }
QFuture<QJsonObject> createCustomer(const QJsonObject& body);
// PUT /api/customers/{id}, same body
QFuture<QJsonObject> updateCustomer(qint64 id, const QJsonObject& body);
// DELETE /api/customers/{id}
QFuture<QJsonObject> deleteCustomer(qint64 id);

} // namespace qv::customers
