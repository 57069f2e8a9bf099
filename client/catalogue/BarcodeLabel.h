#pragma once
#include <QDialog>
#include <QJsonObject>

namespace qv {

// The Code 128 label of one item: shows the code, prints any number of identical labels and, when the
// item had no barcode, offers to store the code it shows. It never calls the service: its owner does.
class BarcodeLabel : public QDialog {
    Q_OBJECT
public:
    // `product` is the item record (reads id, productName, sku, barcode, sellingPrice).
    explicit BarcodeLabel(const QJsonObject& product, QWidget* parent = nullptr);

    // The owner's save failed: shown inside the dialog, which stays open.
    void showError(const QString& message);

Q_SIGNALS:
    // "Close" or a click outside the dialog; the owner removes it.
    void closeRequested();
    // "Save barcode to product" with the code shown; the owner stores it as the item's barcode.
    void saveBarcode(const QString& code);
};

} // namespace qv
