#pragma once
#include <QDialog>
#include <QJsonObject>

#include "catalogue/LabelPrinter.h"

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace qv {

class DialogLayer;
class MessageLine;

// The Code 128 label of one item: shows the code, prints any number of identical labels and, when the
// item had no barcode, offers to store the code it shows. It never calls the service: its owner does.
class BarcodeLabel : public QDialog {
    Q_OBJECT
public:
    // `product` is the item record (reads id, productName, sku, barcode, sellingPrice).
    explicit BarcodeLabel(const QJsonObject& product, QWidget* parent = nullptr);

    // The owner's save failed: shown inside the dialog, which stays open.
    void showError(const QString& message);

    // Fixed when the dialog opens.
    QString code() const { return m_code; }
    bool generated() const { return m_generated; }
    QString priceText() const { return m_price; }
    // The number of labels "Print labels" makes (1 to 200).
    int copies() const;
    // Paints the labels onto `printer`; returns the number of pages.
    int printTo(QPrinter& printer) const;

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    // "Close" or a click outside the dialog; the owner removes it.
    void closeRequested();
    // "Save barcode to product" with the code shown; the owner stores it as the item's barcode.
    void saveBarcode(const QString& code);

private:
    void buildPicture();
    void buildControls();
    void print();
    void preview();
    void modalClosed();

    QString m_name;
    QString m_code;
    bool m_generated = false;
    QString m_price;
    catalogue::LabelContent m_label;

    DialogLayer* m_layer = nullptr;
    QScrollArea* m_pictureBox = nullptr;
    QLabel* m_picture = nullptr;
    MessageLine* m_error = nullptr;
    QSpinBox* m_copies = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace qv
