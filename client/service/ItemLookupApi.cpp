/*
 * Serves item search, barcode lookup and quick creation over one base path. Each function encodes
 * its input for the place it takes: form encoding in the query, component encoding in the path,
 * ordered JSON in the body.
 */
#include "service/ItemLookupApi.h"

#include "service/Request.h"

namespace qv::itemLookup {

namespace {
const QString kPath = QStringLiteral("/api/items");
} // namespace

QFuture<QJsonObject> searchItems(const QString& text, int pageSize)
{
    // The page is fixed at 1, so a search gives at most the first pageSize matches the service
    // chooses to return.
    const QString q = formQuery({{QStringLiteral("page"), QStringLiteral("1")},
                                 {QStringLiteral("pageSize"), QString::number(pageSize)},
                                 {QStringLiteral("q"), text}});
    return api::call(kPath + QLatin1Char('?') + q);
}

QFuture<QJsonObject> itemByBarcode(const QString& code)
{
    return api::call(kPath + QStringLiteral("/barcode/") + encodeComponent(code));
}

QFuture<QJsonObject> createQuickItem(const QJsonObject& body)
{
    // Doubles as a filter: a field of body not named here is not sent, and a named one that body
    // lacks is left out.
    static const QStringList order{QStringLiteral("itemType"), QStringLiteral("productName"), QStringLiteral("sellingPrice"),
                                   QStringLiteral("barcode"),  QStringLiteral("category"),    QStringLiteral("primaryUnit"),
                                   QStringLiteral("taxRate")};
    return api::call(kPath, api::JsonBody::pick(body, order).request(QStringLiteral("POST")));
}

} // namespace qv::itemLookup
