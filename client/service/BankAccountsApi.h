#pragma once
#include <QFuture>
#include <QJsonObject>

// The business's bank accounts: "/api/bank-accounts".
namespace qv::bankAccounts {

// GET /api/bank-accounts → { banks }
QFuture<QJsonObject> listBankAccounts();
// POST /api/bank-accounts { accountHolderName, accountNumber, ifscCode, bankName, branchName, upiId, upiNumber, openingBalance, notes, isDefault }
QFuture<QJsonObject> createBankAccount(const QJsonObject& body);
// PUT /api/bank-accounts/{id}, same body
QFuture<QJsonObject> updateBankAccount(qint64 id, const QJsonObject& body);
// PUT /api/bank-accounts/{id}/default, no body
QFuture<QJsonObject> setDefaultBankAccount(qint64 id);
// DELETE /api/bank-accounts/{id}
QFuture<QJsonObject> deleteBankAccount(qint64 id);

} // namespace qv::bankAccounts
