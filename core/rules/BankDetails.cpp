#include "rules/BankDetails.h"

#include "format/Format.h"

namespace qv::billing {

namespace {

QString text(const QJsonObject& o, const char* key)
{
    return toText(o.value(QLatin1String(key))).trimmed();
}

} // namespace

bool isSampleBankDetails(const QJsonObject& payment)
{
    QString holder = text(payment, "accountName");
    if (holder.isEmpty())
        holder = text(payment, "accountHolderName");
    if (holder.toLower() == QLatin1String("northwind creative")
        && text(payment, "bankName").toLower() == QLatin1String("state bank"))
        return true;
    if (text(payment, "accountNumber") == QLatin1String("9876543210"))
        return true;
    return text(payment, "upiId").toLower() == QLatin1String("northwind@upi");
}

QJsonObject scrubSampleBankDetails(const QJsonObject& payment)
{
    if (!isSampleBankDetails(payment))
        return payment;
    QJsonObject scrubbed = payment;
    for (const char* key : {"accountName", "accountNumber", "bankName", "ifscCode", "branchName", "upiId"})
        scrubbed.insert(QLatin1String(key), QString());
    return scrubbed;
}

} // namespace qv::billing
