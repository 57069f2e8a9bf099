/*
 * Strips a phone number to its ASCII digits, then settles the prefix by how many remain.
 */
#include "format/WhatsAppNumber.h"

namespace qv::whatsapp {

QString normaliseWhatsAppNumber(const QString& phone, const QString& countryCode)
{
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    // 0091 plus ten digits becomes 91 plus ten; exactly ten keep even a leading zero, and fewer
    // pass unchanged.
    if (digits.size() > 10) {
        qsizetype zeros = 0;
        while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0'))
            ++zeros;
        digits.remove(0, zeros);
    } else if (digits.size() == 10) {
        digits.prepend(countryCode);
    }
    return digits;
}

} // namespace qv::whatsapp
