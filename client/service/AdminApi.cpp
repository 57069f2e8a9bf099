/*
 * Turns each administrator operation into one HTTP call under a common base path and hands back
 * the future of its answer. The paged lists share pageQuery for their parameters, and the calls on
 * a single user share userPath. Bodies are put together field by field with JsonBody, so the
 * fields sent are those named in the code here. No state is kept between calls.
 */
#include "service/AdminApi.h"

#include "format/Format.h"
#include "service/Request.h"

namespace qv::admin {

namespace {

// Ends with a slash, so what is appended must not begin with one.
const QString kBase = QStringLiteral("/api/admin/");

// The search text is trimmed here, so " gst " is sent as "gst"; page and pageSize go out as given,
// without a range check.
QString pageQuery(int page, int pageSize, const QString& search)
{
    return formQuery({{QStringLiteral("page"), QString::number(page)},
                      {QStringLiteral("pageSize"), QString::number(pageSize)},
                      {QStringLiteral("q"), search.trimmed()}});
}

// The tail brings its own slash: id 7 with "/status" gives "/api/admin/users/7/status", and
// without a tail the path names the user itself, as deleteUser needs.
QString userPath(qint64 id, const char* tail = "") { return kBase + QStringLiteral("users/") + QString::number(id) + QLatin1String(tail); }

} // namespace

QFuture<QJsonObject> getAdminSummary() { return api::call(kBase + QStringLiteral("summary")); }

QFuture<QJsonObject> listAdminUsers(int page, int pageSize, const QString& search)
{
    return api::call(kBase + QStringLiteral("users?") + pageQuery(page, pageSize, search));
}

QFuture<QJsonObject> setUserStatus(qint64 id, bool active)
{
    return api::call(userPath(id, "/status"), api::JsonBody().add(QStringLiteral("isActive"), active).request(QStringLiteral("PATCH")));
}

// The whole list of keys is sent, not a change to it; an empty list becomes an empty array.
QFuture<QJsonObject> setUserMenuPermissions(qint64 id, const QStringList& keys)
{
    return api::call(userPath(id, "/menu-permissions"),
                     api::JsonBody().add(QStringLiteral("menuPermissions"), QJsonArray::fromStringList(keys)).request(QStringLiteral("PATCH")));
}

QFuture<QJsonObject> deleteUser(qint64 id) { return api::call(userPath(id), api::method(QStringLiteral("DELETE"))); }

QFuture<QJsonObject> listAdminCustomers(int page, int pageSize, const QString& search)
{
    return api::call(kBase + QStringLiteral("customers?") + pageQuery(page, pageSize, search));
}

QFuture<QJsonObject> createSalesMember(const QString& fullName, const QString& email, const QString& phone)
{
    return api::call(kBase + QStringLiteral("sales-members"), api::JsonBody()
                                                                  .add(QStringLiteral("fullName"), fullName)
                                                                  .add(QStringLiteral("email"), email)
                                                                  .add(QStringLiteral("phone"), phone)
                                                                  .request(QStringLiteral("POST")));
}

QFuture<QJsonObject> deleteSalesMember(qint64 id)
{
    return api::call(kBase + QStringLiteral("sales-members/") + QString::number(id), api::method(QStringLiteral("DELETE")));
}

QFuture<QJsonObject> listSalesRewards(int page, int pageSize, const QString& search)
{
    return api::call(kBase + QStringLiteral("sales-rewards?") + pageQuery(page, pageSize, search));
}

// The amount passes through toNumber, so that text typed into a form can be sent as a number. The
// other fields are handed over as they stand, and for a missing one value() yields Undefined, with
// no default put in its place.
QFuture<QJsonObject> paySalesReward(const QJsonObject& form)
{
    api::JsonBody body;
    body.add(QStringLiteral("salesUserId"), form.value(QLatin1String("salesUserId")))
        .add(QStringLiteral("rewardDate"), form.value(QLatin1String("rewardDate")))
        .add(QStringLiteral("amount"), qv::toNumber(form.value(QLatin1String("amount"))));
    for (const char* field : {"paymentMode", "referenceNo", "rewardType", "notes"})
        body.add(QLatin1String(field), form.value(QLatin1String(field)));
    return api::call(kBase + QStringLiteral("sales-rewards"), body.request(QStringLiteral("POST")));
}

QFuture<QJsonObject> sendWhatsAppBroadcast(const QString& message, const QJsonArray& recipients)
{
    // All recipients travel in this one request, so a longer list uses up more of the time allowed
    // below.
    RequestOptions options = api::JsonBody().add(QStringLiteral("message"), message).add(QStringLiteral("recipients"), recipients).request(QStringLiteral("POST"));
    // The service answers once every message has gone out at its bounded rate.
    options.timeout = std::chrono::minutes(10);
    return api::call(kBase + QStringLiteral("whatsapp/broadcast"), options);
}

} // namespace qv::admin
