#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QStringList>

// The business's own profile: "/api/company-profile".
namespace qv::companyProfile {

// The fields of a profile, in the order they are sent; upiQrOnPdf and turnoverAboveFiveCrore are
// the true/false fields.
extern const QStringList kFieldOrder;

// GET /api/company-profile → { profile }
QFuture<QJsonObject> getCompanyProfile();
// PUT /api/company-profile with those fields → { profile, user }
QFuture<QJsonObject> saveCompanyProfile(const QJsonObject& profile);

} // namespace qv::companyProfile
