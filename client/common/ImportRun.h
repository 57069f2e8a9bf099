#pragma once
#include <QString>

// What the item and party imports share: how a run that stopped is reported, and the offer to run
// the file again skipping the rows that are already stored.
namespace qv::importing {

inline const QString kSkipImportedText = QStringLiteral("Skip rows already imported");

// Rows of one run: created, and skipped as already stored.
struct Tally {
    int created = 0;
    int skipped = 0;
};

// " 3 rows already imported were skipped." (with a leading blank), or empty when none were.
QString skippedNote(int skipped);

// "Row 12: Connection refused. 11 items were created." for a run stopped at data row `row` (the first
// row under the header is row 1), with the skipped note after it. `singular` and `plural` name what
// the rows create ("item", "items").
QString stoppedMessage(int row, const QString& reason, const Tally& tally, const QString& singular, const QString& plural);

} // namespace qv::importing
