#pragma once
#include "api/Fields.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace qv::server::http {
class Context;
class Router;
}

// The parts of /api/payments beside its records' create, list and delete (api/payments.cpp).
namespace qv::server::api::paymentparts {

// The fields of a payment record as stored and answered.
Fields paymentFields();

// A payment as answered: its fields, id, partyId, allocations [{documentNumber | purchaseId, amount,
// tdsAmount}], allocatedAmount, advance (what no bill took), purchaseId (the purchase it was entered
// with, or null) and createdAt. Empty when the account has no such payment.
QJsonObject paymentJson(db::Sql& sql, qint64 accountId, qint64 id);
// The payments of the ids, in that order, read with one query each for the rows and their allocations.
QJsonArray paymentsJson(db::Sql& sql, qint64 accountId, const std::vector<qint64>& ids);

// GET /api/payments/open-bills?direction=&partyId=|partyName= : what the party still owes, oldest first.
void openBills(http::Context& ctx);

// The receivables and payables reports, the dues summary and the reminders (api/payments_dues.cpp).
void registerDues(http::Router& router);

} // namespace qv::server::api::paymentparts
