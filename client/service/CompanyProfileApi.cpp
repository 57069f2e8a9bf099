#include "service/CompanyProfileApi.h"

#include "service/OrderedJson.h"
#include "service/ServiceClient.h"

namespace qv::companyProfile {

const QStringList kFieldOrder{QStringLiteral("logoUrl"),     QStringLiteral("tradeBrandName"), QStringLiteral("companyName"),
                              QStringLiteral("phoneCountryCode"), QStringLiteral("phone"),     QStringLiteral("email"),
                              QStringLiteral("gstin"),       QStringLiteral("panNumber"),      QStringLiteral("billingAddress"),
                              QStringLiteral("shippingAddress")};

QFuture<QJsonObject> getCompanyProfile()
{
    return serviceRequest(QStringLiteral("/api/company-profile")).then([](const QJsonValue& v) { return v.toObject(); });
}

QFuture<QJsonObject> saveCompanyProfile(const QJsonObject& profile)
{
    return serviceRequest(QStringLiteral("/api/company-profile"), orderedJsonRequest(QStringLiteral("PUT"), profile, kFieldOrder))
        .then([](const QJsonValue& v) { return v.toObject(); });
}

} // namespace qv::companyProfile
