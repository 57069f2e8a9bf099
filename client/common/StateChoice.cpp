/*
 * Builds a combo box of the states, each entry carrying its code as data, below a first entry that
 * carries an empty one.
 */
#include "common/StateChoice.h"

#include "gst/States.h"

#include <QComboBox>

namespace qv {

QComboBox* stateChoice(QWidget* parent, const QString& none)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("stateCode"));
    box->addItem(none, QString());
    for (const gst::State& s : gst::states())
        box->addItem(gst::stateLabel(QLatin1String(s.code)), QLatin1String(s.code));
    return box;
}

} // namespace qv
