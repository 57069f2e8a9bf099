/*
 * Brings a payment's bank fields to one spelling and fills gaps from a nested account object.
 * Resolution runs that normalisation first and stops if the result is complete; otherwise it picks
 * an account from the list, places it in the payment as the nested account and normalises again.
 * Both passes thus obey the same precedence and the same handling of sample details.
 */
#include "pdf/BankDetails.h"

#include "format/Format.h"

#include <QJsonValue>
#include <QFuture>

#include <initializer_list>

namespace qv {

namespace {

QString text(const QJsonObject& o, const char* key)
{
    return toText(o.value(QLatin1String(key)));
}

// First non-empty (after trimming) of the keys; the value itself is kept as written.
QString firstOf(const QJsonObject& o, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString v = text(o, key);
        if (!v.trimmed().isEmpty())
            return v;
    }
    return {};
}

// Spellings are tried from left to right, so an earlier one wins when several are filled. The two
// lists differ for the bank name: a bare `name` counts inside a nested account but is ignored on
// the payment itself.
struct FieldSources {
    const char* field;
    std::initializer_list<const char*> own;
    std::initializer_list<const char*> nested;
};

const FieldSources kFields[] = {
    {"bankName", {"bankName", "bank_name"}, {"bankName", "bank_name", "name"}},
    {"accountName", {"accountName", "accountHolderName", "account_holder_name"},
        {"accountName", "accountHolderName", "account_holder_name"}},
    {"accountNumber", {"accountNumber", "account_number"}, {"accountNumber", "account_number"}},
    {"ifscCode", {"ifscCode", "ifsc_code", "ifsc"}, {"ifscCode", "ifsc_code", "ifsc"}},
    {"branchName", {"branchName", "branch_name"}, {"branchName", "branch_name"}},
    {"upiId", {"upiId", "upi_id"}, {"upiId", "upi_id"}},
};

// An object under `bankAccount` wins even when it is empty; `bank` is looked at when the former is
// no object.
QJsonObject nestedAccount(const QJsonObject& payment)
{
    const QJsonValue account = payment.value(QLatin1String("bankAccount"));
    if (account.isObject())
        return account.toObject();
    const QJsonValue bank = payment.value(QLatin1String("bank"));
    if (bank.isObject())
        return bank.toObject();
    return {};
}

// A numeric 0 counts as an id; an absent, null or empty-string one does not.
bool hasId(const QJsonObject& o)
{
    const QJsonValue id = o.value(QLatin1String("id"));
    return !(id.isUndefined() || id.isNull() || (id.isString() && id.toString().isEmpty()));
}

} // namespace

bool BankDetails::isComplete() const
{
    return !bankName.trimmed().isEmpty() && !accountNumber.trimmed().isEmpty() && !ifscCode.trimmed().isEmpty()
        && !branchName.trimmed().isEmpty();
}

BankDetails BankDetails::fromPayment(const QJsonObject& p)
{
    return {text(p, "accountName"), text(p, "bankName"), text(p, "accountNumber"), text(p, "ifscCode"),
        text(p, "branchName"), text(p, "upiId")};
}

QJsonObject normaliseBankDetails(const QJsonObject& payment)
{
    const QJsonObject nested = nestedAccount(payment);
    const bool nestedWithId = hasId(nested);
    QJsonObject out = payment;
    // Sample details must be replaced as a whole. Merging field by field would let the payment's
    // sample values win over the real account, so a field the account lacks becomes empty here.
    if (nestedWithId && isSampleBankDetails(payment)) {
        for (const auto& f : kFields)
            out.insert(QLatin1String(f.field), firstOf(nested, f.nested));
        return out;
    }
    for (const auto& f : kFields) {
        QString v = firstOf(payment, f.own);
        if (v.isEmpty())
            v = firstOf(nested, f.nested);
        out.insert(QLatin1String(f.field), v);
    }
    // This check looks at the merged result, so it also catches sample values that came from a
    // nested object without an id.
    if (!nestedWithId && isSampleBankDetails(out)) {
        for (const auto& f : kFields)
            out.insert(QLatin1String(f.field), QString());
    }
    return out;
}

BankDetails resolveBankDetailsWith(const QJsonObject& payment, const QJsonArray& accounts)
{
    const BankDetails own = BankDetails::fromPayment(normaliseBankDetails(payment));
    if (own.isComplete())
        return own;
    QJsonObject chosen;
    const QJsonValue wantedId = payment.value(QLatin1String("bankAccountId"));
    if (!(wantedId.isUndefined() || wantedId.isNull() || (wantedId.isString() && wantedId.toString().trimmed().isEmpty()))) {
        const double wanted = toNumber(wantedId);
        for (const auto& a : accounts) {
            const QJsonObject account = a.toObject();
            // Both ids go through toNumber before comparison. The hasId test keeps an account
            // without an id from matching on whatever its missing id converts to.
            if (hasId(account) && toNumber(account.value(QLatin1String("id"))) == wanted) {
                chosen = account;
                break;
            }
        }
    }
    // An empty object means nothing was found yet, so an unknown id falls through to the default
    // account and then to the first.
    if (chosen.isEmpty()) {
        for (const auto& a : accounts) {
            if (a.toObject().value(QLatin1String("isDefault")).toBool()) {
                chosen = a.toObject();
                break;
            }
        }
    }
    if (chosen.isEmpty() && !accounts.isEmpty())
        chosen = accounts.first().toObject();
    if (chosen.isEmpty())
        return own;
    QJsonObject withAccount = payment;
    // The account replaces any nested one in a copy of the payment. Filled payment fields still
    // win and the account supplies the rest, unless the payment holds sample details and the
    // account has an id.
    withAccount.insert(QLatin1String("bankAccount"), chosen);
    return BankDetails::fromPayment(normaliseBankDetails(withAccount));
}

QFuture<BankDetails> resolveBankDetails(const QJsonObject& payment, const BankAccountsFetch& fetchAccounts)
{
    const BankDetails own = BankDetails::fromPayment(normaliseBankDetails(payment));
    if (own.isComplete() || !fetchAccounts)
        return QtFuture::makeReadyFuture(own);
    QFuture<QJsonArray> fetched;
    // A fetch that throws before it returns a future is caught here; one that fails later is
    // handled by onFailed below.
    try {
        fetched = fetchAccounts();
    } catch (...) {
        return QtFuture::makeReadyFuture(own);
    }
    // The payment and the fallback are captured by value because the continuations may run after
    // the caller's references are gone. With onFailed placed after then, an exception from the
    // resolution itself also falls back to the document's own details.
    return fetched
        .then([payment](const QJsonArray& accounts) { return resolveBankDetailsWith(payment, accounts); })
        .onFailed([own] { return own; })
        .onCanceled([own] { return own; });
}

} // namespace qv
