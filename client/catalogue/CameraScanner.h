#pragma once
#include <QDialog>

namespace qv {

// Reads one barcode or QR code from the computer's camera. Both signals come after the camera has
// stopped; the owner then removes the dialog.
class CameraScanner : public QDialog {
    Q_OBJECT
public:
    explicit CameraScanner(QWidget* parent = nullptr);

Q_SIGNALS:
    // Sent once, with the decoded text.
    void detected(const QString& text);
    // "Close" or a click outside the dialog.
    void closeRequested();
};

} // namespace qv
