#pragma once
#include <QDateTime>
#include <QString>

namespace qv::catalogue {

// A non-negative number in base 36 with upper-case letters ("0" for 0).
QString base36Upper(qint64 value);

// An SKU for an item saved without one: the first three ASCII letters or digits of the name upper-cased
// ("ITM" when the name has none), "-", then the last five base-36 characters of the time in
// milliseconds since 1970. "steel glass" gives "STE-" followed by five such characters.
QString generateSku(const QString& productName, qint64 nowMs = QDateTime::currentMSecsSinceEpoch());

} // namespace qv::catalogue
