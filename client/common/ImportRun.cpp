/*
 * Builds the sentences shown when an import stops early, joining the failed row, its reason and
 * the counts so far.
 */
#include "common/ImportRun.h"

namespace qv::importing {

QString skippedNote(int skipped)
{
    if (skipped <= 0)
        return {};
    return skipped == 1 ? QStringLiteral(" 1 row already imported was skipped.")
                        : QStringLiteral(" %1 rows already imported were skipped.").arg(skipped);
}

// A blank reason becomes "Request failed", and a full stop is added unless one of . ! ? ends it.
// Both texts are filled in by one arg call, so a %3 inside the reason stays literal.
QString stoppedMessage(int row, const QString& reason, const Tally& tally, const QString& singular, const QString& plural)
{
    QString why = reason.trimmed();
    if (why.isEmpty())
        why = QStringLiteral("Request failed");
    if (!why.endsWith(QLatin1Char('.')) && !why.endsWith(QLatin1Char('!')) && !why.endsWith(QLatin1Char('?')))
        why += QLatin1Char('.');
    const QString created = tally.created == 1 ? QStringLiteral("1 %1 was created.").arg(singular)
                                               : QStringLiteral("%1 %2 were created.").arg(tally.created).arg(plural);
    return QStringLiteral("Row %1: %2 %3").arg(row).arg(why, created) + skippedNote(tally.skipped);
}

} // namespace qv::importing
