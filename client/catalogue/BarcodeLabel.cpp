#include "catalogue/BarcodeLabel.h"

namespace qv {

BarcodeLabel::BarcodeLabel(const QJsonObject& product, QWidget* parent) : QDialog(parent)
{
    Q_UNUSED(product);
}

void BarcodeLabel::showError(const QString& message)
{
    Q_UNUSED(message);
}

} // namespace qv
