#pragma once
#include "db/Database.h"
#include "ledger/Balance.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

// What documents and purchases have been paid and still owe, kept beside them as payments are
// recorded and deleted (api/payments.cpp). A document's payable is its stored total.
namespace qv::server::api::payments {

using ledger::Balance;
using ledger::documentBalance;
using ledger::purchaseBalance;
using ledger::rowBalance;

// After a billing document is saved, in the save's transaction: keeps its due day and brings its
// status in line with its payments. A status other than "Paid" in the saved document is the user's
// choice and becomes the one restored later. Returns true when the status was changed (the stored
// document and its summary were then written again).
bool documentSaved(db::Sql& sql, qint64 accountId, const QString& number, const QJsonObject& payload);

// A new purchase's amount paid as its payment: one payment out of `paidPaise` on `day`, set against
// the purchase up to its total (the rest is an advance to the supplier).
void recordPurchasePayment(db::Sql& sql, qint64 accountId, qint64 purchaseId, std::optional<qint64> supplierId, const QString& supplierName,
                           qint64 paidPaise, qint64 totalPaise, const QDate& day);

// Sets the document's status to "Paid" once it owes nothing (keeping the status it had), gives it
// back its status when it owes again, and writes its summary again when `rewriteSummary` or the
// status changed. Returns true when the status changed.
bool reconcileDocument(db::Sql& sql, qint64 accountId, qint64 invoiceId, bool rewriteSummary);

} // namespace qv::server::api::payments
