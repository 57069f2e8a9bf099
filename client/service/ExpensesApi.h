#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The business's day-to-day spending: "/api/expenses".
namespace qv::expenses {

// One expense entry.
struct Expense : api::Record<Expense> {
    qint64 id = 0; // 0 for one not stored yet
    QString expenseDate; // ISO day
    QString category;
    QString vendorName;
    QString paymentMode; // "cash", "upi", "card", "bank_transfer", "cheque"
    std::optional<double> amount;
    std::optional<double> taxAmount;
    QString referenceNo;
    QString notes;
    QString receiptUrl;
    QString createdAt;
    QString updatedAt;

    static const QList<api::Field<Expense>>& fields();
    bool operator==(const Expense&) const = default;
};

// A list page with the sum of every matching entry (`summary.totalAmount`).
struct Page : api::Page<Expense> {
    double totalAmount = 0;
};
Page readPage(const QJsonObject& answer);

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
