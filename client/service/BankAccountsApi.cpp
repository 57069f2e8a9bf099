/*
 * Offers the bank account operations as plain functions, each passing its arguments to one shared
 * RecordListApi that is set up with the path and the body fields.
 */
#include "service/BankAccountsApi.h"

#include "service/RecordListApi.h"

namespace qv::bankAccounts {

namespace {

const RecordListApi& api()
{
    // Built on the first call and kept for the rest of the run, so it does not depend on the order
    // in which global objects are initialised.
    static const RecordListApi instance(
        QStringLiteral("/api/bank-accounts"),
        {QStringLiteral("accountHolderName"), QStringLiteral("accountNumber"), QStringLiteral("ifscCode"),
         QStringLiteral("bankName"), QStringLiteral("branchName"), QStringLiteral("upiId"), QStringLiteral("upiNumber"),
         QStringLiteral("openingBalance"), QStringLiteral("notes"), QStringLiteral("isDefault")});
    return instance;
}

} // namespace

QFuture<QJsonObject> listBankAccounts() { return api().list(); }
QFuture<QJsonObject> createBankAccount(const QJsonObject& body) { return api().create(body); }
QFuture<QJsonObject> updateBankAccount(qint64 id, const QJsonObject& body) { return api().update(id, body); }
QFuture<QJsonObject> setDefaultBankAccount(qint64 id) { return api().setDefault(id); }
QFuture<QJsonObject> deleteBankAccount(qint64 id) { return api().remove(id); }

} // namespace qv::bankAccounts
