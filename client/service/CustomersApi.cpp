#include "service/CustomersApi.h"

#include "service/Request.h"

namespace qv::customers {

namespace {
const QString kPath = QStringLiteral("/api/customers");
} // namespace

const QList<api::Field<Party>>& Party::fields()
{
    using api::field;
    using api::Sent;
    static const QList<api::Field<Party>> list{
        field("id", &Party::id, Sent::No),
        field("fullName", &Party::fullName),
        field("partyType", &Party::partyType),
        field("phoneCountryCode", &Party::phoneCountryCode),
        field("phone", &Party::phone),
        field("email", &Party::email),
        field("gstin", &Party::gstin),
        field("stateCode", &Party::stateCode),
        field("billingAddress", &Party::billingAddress),
        field("shippingAddress", &Party::shippingAddress),
        field("openingBalanceType", &Party::openingBalanceType),
        field("openingBalanceAmount", &Party::openingBalanceAmount),
        field("tdsEnabled", &Party::tdsEnabled),
        field("notes", &Party::notes),
        field("tags", &Party::tags),
        field("discount", &Party::discount),
        field("ccEmails", &Party::ccEmails),
        field("pricelist", &Party::pricelist),
        field("creditLimit", &Party::creditLimit),
        field("createdAt", &Party::createdAt, Sent::No),
        field("updatedAt", &Party::updatedAt, Sent::No),
    };
    return list;
}

const QStringList& bodyFields()
{
    static const QStringList fields = api::bodyOrder<Party>();
    return fields;
}

Page readPage(const QJsonObject& answer) { return Page::read(answer, QStringLiteral("customers")); }

// A default query asks for page 1 with 4 rows of type "customer". The search text is passed on
// untrimmed.
QFuture<QJsonObject> listCustomers(const ListQuery& query)
{
    const QString q = formQuery({{QStringLiteral("page"), QString::number(query.page)},
                                 {QStringLiteral("pageSize"), QString::number(query.pageSize)},
                                 {QStringLiteral("q"), query.search},
                                 {QStringLiteral("type"), query.type}});
    return api::call(kPath + QLatin1Char('?') + q);
}

QFuture<QJsonObject> getCustomer(qint64 id) { return api::call(kPath + QLatin1Char('/') + QString::number(id)); }

QFuture<QJsonObject> createCustomer(const QJsonObject& body)
{
    return api::call(kPath, api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("POST")));
}

// The id comes from the argument and goes into the path; bodyFields has no id, so one inside the
// body is not picked.
QFuture<QJsonObject> updateCustomer(qint64 id, const QJsonObject& body)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id),
                     api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> deleteCustomer(qint64 id)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::method(QStringLiteral("DELETE")));
}

} // namespace qv::customers
