#pragma once
#include "rules/BankDetails.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

// The bank details a billing document prints: taken from the document's payment, whose fields arrive
// under several spellings, completed from the business's bank accounts when they are incomplete.
namespace qv {

struct BankDetails {
    QString accountName;
    QString bankName;
    QString accountNumber;
    QString ifscCode;
    QString branchName;
    QString upiId;

    // Bank name, account number, IFSC code and branch all non-empty after trimming.
    bool isComplete() const;
    static BankDetails fromPayment(const QJsonObject& normalisedPayment);
    bool operator==(const BankDetails&) const = default;
};

// The demonstration bank details of the sample document are recognised by the document rules.
using billing::isSampleBankDetails;

// The payment with accountName, bankName, accountNumber, ifscCode, branchName and upiId set from
// whichever spelling carries them (payment first, then a nested `bankAccount` or else `bank` object);
// demonstration details are replaced by the nested account's or emptied. Other fields pass unchanged.
QJsonObject normaliseBankDetails(const QJsonObject& payment);

// Fetches the business's bank accounts (the `banks` list of the service's answer).
using BankAccountsFetch = std::function<QFuture<QJsonArray>()>;

// The document's normalised details when complete; otherwise completed from the account named by
// `bankAccountId`, else the default account, else the first. A failed or missing fetch falls back
// silently to the document's own details. The future finishes on the thread that finishes the fetch.
QFuture<BankDetails> resolveBankDetails(const QJsonObject& payment, const BankAccountsFetch& fetchAccounts);

// Step 3 and 4 of the resolution with the list in hand (no request).
BankDetails resolveBankDetailsWith(const QJsonObject& payment, const QJsonArray& accounts);

} // namespace qv
