#include "service/CompanyProfileApi.h"

#include "service/Request.h"

namespace qv::companyProfile {

const QStringList kFieldOrder{QStringLiteral("logoUrl"),     QStringLiteral("tradeBrandName"), QStringLiteral("companyName"),
                              QStringLiteral("phoneCountryCode"), QStringLiteral("phone"),     QStringLiteral("email"),
                              QStringLiteral("gstin"),       QStringLiteral("stateCode"),      QStringLiteral("panNumber"),      QStringLiteral("billingAddress"),
                              QStringLiteral("shippingAddress"), QStringLiteral("upiQrOnPdf"),    QStringLiteral("turnoverAboveFiveCrore"),
                              QStringLiteral("registrationType")};

QFuture<QJsonObject> getCompanyProfile() { return api::call(QStringLiteral("/api/company-profile")); }

// Picks by kFieldOrder, so a new profile field must be added to that list.
QFuture<QJsonObject> saveCompanyProfile(const QJsonObject& profile)
{
    return api::call(QStringLiteral("/api/company-profile"),
                     api::JsonBody::pick(profile, kFieldOrder).request(QStringLiteral("PUT")));
}

} // namespace qv::companyProfile
