#pragma once
#include "support/Accounts.h"

#include <QJsonObject>
#include <QString>

// The sample month of GST returns (tests/fixtures/returns/month.json) saved into an account through
// the API: the company profile, the customers, every document and every purchase. Its golden answers
// are returns/gstr1.json and returns/gstr3b.json.
namespace qv::test {

QJsonObject sampleMonth();
// Empty on success; otherwise the first refusal.
QString saveSampleMonth(ApiClient& api, const Account& account);

} // namespace qv::test
