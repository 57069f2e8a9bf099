#include "service/BankAccountsApi.h"

#include "service/RecordListApi.h"

namespace qv::bankAccounts {

const QList<api::Field<BankAccount>>& BankAccount::fields()
{
    using api::field;
    using api::Sent;
    static const QList<api::Field<BankAccount>> list{
        field("id", &BankAccount::id, Sent::No),
        field("accountHolderName", &BankAccount::accountHolderName),
        field("accountNumber", &BankAccount::accountNumber),
        field("ifscCode", &BankAccount::ifscCode),
        field("bankName", &BankAccount::bankName),
        field("branchName", &BankAccount::branchName),
        field("upiId", &BankAccount::upiId),
        field("upiNumber", &BankAccount::upiNumber),
        field("openingBalance", &BankAccount::openingBalance),
        field("notes", &BankAccount::notes),
        field("isDefault", &BankAccount::isDefault),
        field("createdAt", &BankAccount::createdAt, Sent::No),
        field("updatedAt", &BankAccount::updatedAt, Sent::No),
    };
    return list;
}

QList<BankAccount> readList(const QJsonObject& answer) { return api::readRecords<BankAccount>(answer.value(QLatin1String("banks")).toArray()); }

namespace {

const RecordListApi& api()
{
    static const RecordListApi instance(QStringLiteral("/api/bank-accounts"), qv::api::bodyOrder<BankAccount>());
    return instance;
}

} // namespace

QFuture<QJsonObject> listBankAccounts() { return api().list(); }
QFuture<QJsonObject> createBankAccount(const QJsonObject& body) { return api().create(body); }
QFuture<QJsonObject> updateBankAccount(qint64 id, const QJsonObject& body) { return api().update(id, body); }
QFuture<QJsonObject> setDefaultBankAccount(qint64 id) { return api().setDefault(id); }
QFuture<QJsonObject> deleteBankAccount(qint64 id) { return api().remove(id); }

} // namespace qv::bankAccounts
