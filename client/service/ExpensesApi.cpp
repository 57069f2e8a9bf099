#include "service/ExpensesApi.h"

#include "service/Request.h"

#include "format/Format.h"

namespace qv::expenses {

namespace {
const QString kPath = QStringLiteral("/api/expenses");
} // namespace

const QList<api::Field<Expense>>& Expense::fields()
{
    using api::field;
    using api::Sent;
    static const QList<api::Field<Expense>> list{
        field("id", &Expense::id, Sent::No),
        field("expenseDate", &Expense::expenseDate),
        field("category", &Expense::category),
        field("vendorName", &Expense::vendorName),
        field("paymentMode", &Expense::paymentMode),
        field("amount", &Expense::amount),
        field("taxAmount", &Expense::taxAmount),
        field("referenceNo", &Expense::referenceNo),
        field("notes", &Expense::notes),
        field("receiptUrl", &Expense::receiptUrl),
        field("createdAt", &Expense::createdAt, Sent::No),
        field("updatedAt", &Expense::updatedAt, Sent::No),
    };
    return list;
}

const QStringList& bodyFields()
{
    static const QStringList fields = api::bodyOrder<Expense>();
    return fields;
}

Page readPage(const QJsonObject& answer)
{
    Page page;
    static_cast<api::Page<Expense>&>(page) = api::Page<Expense>::read(answer, QStringLiteral("expenses"));
    page.totalAmount = toNumber(answer.value(QLatin1String("summary")).toObject().value(QLatin1String("totalAmount")));
    return page;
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
