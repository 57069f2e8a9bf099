#pragma once
#include <QJsonObject>
#include <QString>

#include <functional>

class QWidget;

namespace qv::inventory {

// The body of one inventory report (a key of reports()) drawn from the service's answer.
// `openLedger` runs when "Open Stock Ledger" is pressed.
QWidget* reportBody(const QString& key, const QJsonObject& answer, const std::function<void()>& openLedger, QWidget* parent);

} // namespace qv::inventory
