#include "rules/Totals.h"

#include "gst/Engine.h"

namespace qv::billing {

DocumentTotals computeTotals(const QJsonObject& document)
{
    const gst::DocumentFigures f = gst::compute(document);
    DocumentTotals t;
    t.subtotalPaise = f.gross;
    t.discountPaise = f.discount;
    t.taxPaise = f.taxCharged();
    t.totalPaise = f.payable;
    t.totalUnits = f.units;
    return t;
}

} // namespace qv::billing
