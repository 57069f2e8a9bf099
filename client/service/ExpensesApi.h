#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The business's day-to-day spending: "/api/expenses".
namespace qv::expenses {

// The fields of a create or update body, in the order they are sent.
const QStringList& bodyFields();

// GET /api/expenses?page=&pageSize=&q= (q always present) → { expenses, pagination, summary: { totalAmount } }
QFuture<QJsonObject> listExpenses(int page, int pageSize, const QString& search);
// POST /api/expenses { expenseDate, category, vendorName, paymentMode, amount, taxAmount, referenceNo, notes, receiptUrl }
QFuture<QJsonObject> createExpense(const QJsonObject& body);
// PUT /api/expenses/{id}, same body
QFuture<QJsonObject> updateExpense(qint64 id, const QJsonObject& body);
// DELETE /api/expenses/{id}
QFuture<QJsonObject> deleteExpense(qint64 id);

} // namespace qv::expenses
