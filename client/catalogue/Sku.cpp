/*
 * Builds a short item code from the start of a name and the end of a clock value.
 */
#include "catalogue/Sku.h"

namespace qv::catalogue {

QString base36Upper(qint64 value)
{
    return QString::number(value < 0 ? 0 : value, 36).toUpper();
}

QString generateSku(const QString& productName, qint64 nowMs)
{
    QString letters;
    for (const QChar c : productName) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            letters.append(c);
        if (letters.size() == 3)
            break;
    }
    const QString prefix = letters.isEmpty() ? QStringLiteral("ITM") : letters.toUpper();
    // Five base-36 digits start over after 36^5 ms, about 16.8 hours, so the tail alone does not
    // identify a moment.
    return prefix + u'-' + base36Upper(nowMs).right(5);
}

} // namespace qv::catalogue
