#pragma once
#include "service/Record.h"

#include <QFuture>
#include <QJsonObject>

// The business's bank accounts: "/api/bank-accounts".
namespace qv::bankAccounts {

// One bank account of the business.
struct BankAccount : api::Record<BankAccount> {
    qint64 id = 0; // 0 for one not stored yet
    QString accountHolderName;
    QString accountNumber;
    QString ifscCode;
    QString bankName;
    QString branchName;
    QString upiId;
    QString upiNumber;
    std::optional<double> openingBalance;
    QString notes;
    bool isDefault = false;
    QString createdAt;
    QString updatedAt;

    static const QList<api::Field<BankAccount>>& fields();
    bool operator==(const BankAccount&) const = default;
};
// The accounts of a list answer ({ banks }).
QList<BankAccount> readList(const QJsonObject& answer);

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
