#pragma once
#include <QString>

namespace qv::whatsapp {

// A phone number as WhatsApp addresses it: digits only; leading zeros dropped past ten digits; ten
// digits get the country code in front.
QString normaliseWhatsAppNumber(const QString& phone, const QString& countryCode = QStringLiteral("91"));

} // namespace qv::whatsapp
