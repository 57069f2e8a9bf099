/*
 * Lists, creates, updates and deletes expenses, with one HTTP call for each operation. Creating
 * and updating share one list of body fields, and updating and deleting address the expense by its
 * id in the path.
 */
#include "service/ExpensesApi.h"

#include "service/Request.h"

namespace qv::expenses {

namespace {
const QString kPath = QStringLiteral("/api/expenses");
} // namespace

// A field missing from this list is not picked for either request, even if the caller supplies it.
const QStringList& bodyFields()
{
    static const QStringList fields{QStringLiteral("expenseDate"), QStringLiteral("category"),    QStringLiteral("vendorName"),
                                    QStringLiteral("paymentMode"), QStringLiteral("amount"),      QStringLiteral("taxAmount"),
                                    QStringLiteral("referenceNo"), QStringLiteral("notes"),       QStringLiteral("receiptUrl")};
    return fields;
}

// The parameter q is added even when the search is empty, and the text is not trimmed here.
QFuture<QJsonObject> listExpenses(int page, int pageSize, const QString& search)
{
    const QString q = formQuery({{QStringLiteral("page"), QString::number(page)},
                                 {QStringLiteral("pageSize"), QString::number(pageSize)},
                                 {QStringLiteral("q"), search}});
    return api::call(kPath + QLatin1Char('?') + q);
}

QFuture<QJsonObject> createExpense(const QJsonObject& body)
{
    return api::call(kPath, api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("POST")));
}

// For id 12 the path is "/api/expenses/12".
QFuture<QJsonObject> updateExpense(qint64 id, const QJsonObject& body)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::JsonBody::pick(body, bodyFields()).request(QStringLiteral("PUT")));
}

QFuture<QJsonObject> deleteExpense(qint64 id)
{
    return api::call(kPath + QLatin1Char('/') + QString::number(id), api::method(QStringLiteral("DELETE")));
}

} // namespace qv::expenses
