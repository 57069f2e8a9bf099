#include "service/BankAccountsApi.h"

#include "service/OrderedJson.h"
#include "service/ServiceClient.h"

namespace qv::bankAccounts {

namespace {

// The body fields of a create or update, in the order they are sent.
const QStringList kBodyOrder{QStringLiteral("accountHolderName"), QStringLiteral("accountNumber"), QStringLiteral("ifscCode"), QStringLiteral("bankName"), QStringLiteral("branchName"), QStringLiteral("upiId"), QStringLiteral("upiNumber"), QStringLiteral("openingBalance"), QStringLiteral("notes"), QStringLiteral("isDefault")};

const QString kPath = QStringLiteral("/api/bank-accounts");

QFuture<QJsonObject> call(const QString& path, const RequestOptions& options = {})
{
    return serviceRequest(path, options).then([](const QJsonValue& v) { return v.toObject(); });
}

QString one(qint64 id) { return kPath + QLatin1Char('/') + QString::number(id); }

} // namespace

QFuture<QJsonObject> listBankAccounts() { return call(kPath); }

QFuture<QJsonObject> createBankAccount(const QJsonObject& body) { return call(kPath, orderedJsonRequest(QStringLiteral("POST"), body, kBodyOrder)); }

QFuture<QJsonObject> updateBankAccount(qint64 id, const QJsonObject& body)
{
    return call(one(id), orderedJsonRequest(QStringLiteral("PUT"), body, kBodyOrder));
}

QFuture<QJsonObject> setDefaultBankAccount(qint64 id)
{
    RequestOptions options;
    options.method = QStringLiteral("PUT");
    return call(one(id) + QStringLiteral("/default"), options);
}

QFuture<QJsonObject> deleteBankAccount(qint64 id)
{
    RequestOptions options;
    options.method = QStringLiteral("DELETE");
    return call(one(id), options);
}

} // namespace qv::bankAccounts
