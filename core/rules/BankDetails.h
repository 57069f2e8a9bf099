#pragma once
#include <QJsonObject>

// The demonstration bank details of the sample document, kept out of real documents.
namespace qv::billing {

// Holder name (accountName, else accountHolderName) "northwind creative" with bankName "state bank",
// or accountNumber "9876543210", or upiId "northwind@upi" (trimmed; names and UPI ids in any case).
bool isSampleBankDetails(const QJsonObject& payment);

// Empties the six bank texts of a payment that carries the demonstration details; every other field
// (bankAccountId included) is kept. Any other payment is returned unchanged.
QJsonObject scrubSampleBankDetails(const QJsonObject& payment);

} // namespace qv::billing
