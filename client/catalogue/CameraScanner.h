#pragma once
#include <QDialog>
#include <QElapsedTimer>

#include "catalogue/ScanFrames.h"

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace qv {

class DialogLayer;
class MessageLine;
class ScanView;

// Reads one barcode or QR code from the computer's camera. Both signals come after the camera has
// stopped; the owner then removes the dialog.
class CameraScanner : public QDialog {
    Q_OBJECT
public:
    explicit CameraScanner(QWidget* parent = nullptr);
    ~CameraScanner() override;

    // The failure shown instead of the hint; empty while the camera runs.
    QString errorText() const;
    // Whether the camera has been started and not stopped yet.
    bool cameraRunning() const;
    // What a failure to start says: "No camera found." without a camera, "The camera is in use by
    // another program." when the system says it is busy, else the system's own message.
    static QString failureText(bool cameraFound, const QString& systemMessage);
    // Where the camera's frames arrive; each is shown and, ten a second at most, searched for a code.
    QVideoSink* videoSink() const { return m_sink; }

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    // Sent once, with the decoded text.
    void detected(const QString& text);
    // "Close" or a click outside the dialog.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    // Starts the camera (the back-facing one where there is a choice) feeding videoSink(); false when
    // there is no camera.
    virtual bool openCamera();

private:
    void startCamera();
    void fail(const QString& text);
    void stopCamera();
    void takeFrame(const QVideoFrame& frame);
    void found(const QString& text);
    void modalClosed();

    DialogLayer* m_layer = nullptr;
    ScanView* m_view = nullptr;
    MessageLine* m_error = nullptr;
    QWidget* m_hint = nullptr;
    QCamera* m_camera = nullptr;
    QMediaCaptureSession* m_session = nullptr;
    QVideoSink* m_sink = nullptr;
    catalogue::FrameGate m_gate;
    QElapsedTimer m_clock;
    bool m_started = false;
    bool m_running = false;
    bool m_stopped = false;
    bool m_reported = false;
};

} // namespace qv
