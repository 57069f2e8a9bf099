#pragma once
#include <QString>

namespace qv {

// Buttons take "&" as a mnemonic mark; a text shown as written ("Save & Update") needs it doubled.
inline QString buttonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace qv
