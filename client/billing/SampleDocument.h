#pragma once
#include <QJsonObject>

namespace qv::billing {

// The document the store starts with and returns to on reset (the eight groups).
QJsonObject sampleDocument();

} // namespace qv::billing
