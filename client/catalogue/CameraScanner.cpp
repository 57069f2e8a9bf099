/*
 * Shows the live camera picture in a dialog and searches its frames for one code. Showing the
 * dialog starts the camera, whose frames reach takeFrame through the video sink; some of them are
 * decoded on a worker thread, and the first text found ends the scan. Success, failure and closing
 * all go through stopCamera, which acts once. The started, running, stopped and reported flags are
 * never set back after a scan, so a scanner object serves for one scan.
 */
#include "catalogue/CameraScanner.h"

#include "catalogue/LabelScanLayer.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"

#include <QBoxLayout>
#include <QCamera>
#include <QCameraDevice>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

// The live camera picture in a dark rounded area, scaled to cover it, with the scan box marked.
class ScanView : public QWidget {
public:
    explicit ScanView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanView"));
        setMinimumHeight(280);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setFrame(const QImage& frame)
    {
        m_frame = frame;
        update();
    }
    void clear()
    {
        m_frame = QImage();
        update();
    }
    QSize sizeHint() const override { return {480, 280}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath area;
        area.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(area, QColor(0x0F, 0x17, 0x2A));
        // Without a frame, before the first one or after clear(), just the dark area is painted.
        if (m_frame.isNull())
            return;
        painter.setClipPath(area);
        // Covers the whole widget and lets the excess fall outside. A 640x480 frame in a 560x280
        // view is scaled by 0.875 to 560x420; target then starts at y = -70, and the clip path
        // cuts 70 pixels off the top and the bottom.
        const QSizeF shown = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                            shown.height());
        painter.drawImage(target, m_frame);
        const QRectF box((width() - catalogue::ScanBox::width) / 2.0, (height() - catalogue::ScanBox::height) / 2.0,
                         catalogue::ScanBox::width, catalogue::ScanBox::height);
        painter.setPen(QPen(QColor(255, 255, 255, 230), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 10, 10);
    }

private:
    QImage m_frame;
};

CameraScanner::CameraScanner(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("cameraScanner"));
    m_layer = new DialogLayer(this, parent, 560);
    ModalDialog* modal = m_layer->modal();
    modal->setTitle(QStringLiteral("Scan barcode"));
    modal->closeButton()->setObjectName(QStringLiteral("scannerClose"));
    modal->closeButton()->setText(QStringLiteral("Close"));
    connect(modal, &Overlay::closed, this, &CameraScanner::modalClosed);

    m_view = new ScanView(modal->panel());
    modal->bodyLayout()->addWidget(m_view);
    m_error = new MessageLine(modal->panel());
    m_error->setVisible(false);
    modal->bodyLayout()->addWidget(m_error);
    auto* hint = new QLabel(QStringLiteral("Point the camera at a barcode — EAN-13, UPC, Code-128 or QR."), modal->panel());
    hint->setObjectName(QStringLiteral("scannerHint"));
    hint->setWordWrap(true);
    hint->setProperty("role", QStringLiteral("muted"));
    modal->bodyLayout()->addWidget(hint);
    m_hint = hint;
    // The sink exists from construction, before openCamera() runs, so an override of that method
    // can feed frames into it.
    m_sink = new QVideoSink(this);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraScanner::takeFrame);
}

CameraScanner::~CameraScanner()
{
    stopCamera();
}

QString CameraScanner::errorText() const
{
    return m_error->errorText();
}

bool CameraScanner::cameraRunning() const
{
    return m_running && !m_stopped;
}

void CameraScanner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag keeps a later show from opening the camera
    // again.
    if (!m_started) {
        m_started = true;
        startCamera();
    }
}

void CameraScanner::startCamera()
{
    m_clock.start();
    m_running = true; // set first: a failure reported while starting stops the camera again
    if (!openCamera()) {
        // Cleared before fail(), so that stopCamera() returns at once: there is no camera to stop.
        m_running = false;
        fail(failureText(false, QString()));
    }
}

QString CameraScanner::failureText(bool cameraFound, const QString& systemMessage)
{
    if (!cameraFound)
        return QStringLiteral("No camera found.");
    const QString message = systemMessage.trimmed();
    // Video4Linux and the media backends say "Device or resource busy", "in use" or "EBUSY".
    for (const char* busy : {"busy", "in use", "ebusy"})
        if (message.contains(QLatin1String(busy), Qt::CaseInsensitive))
            return QStringLiteral("The camera is in use by another program.");
    return message.isEmpty() ? QStringLiteral("The camera could not be started.") : message;
}

bool CameraScanner::openCamera()
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    if (cameras.isEmpty())
        return false;
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    // The first back-facing camera wins; without one the system's default stays chosen.
    for (const QCameraDevice& camera : cameras) {
        if (camera.position() == QCameraDevice::BackFace) {
            device = camera;
            break;
        }
    }
    m_camera = new QCamera(device, this);
    m_session = new QMediaCaptureSession(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    // Connected before start(), so an error reported during the start still reaches fail().
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& message) { fail(failureText(true, message)); });
    m_camera->start();
    return true;
}

void CameraScanner::fail(const QString& text)
{
    stopCamera();
    m_error->showError(text);
    m_error->setVisible(true);
    m_hint->setVisible(false);
    // Swapping the hint for the error changes the height of the content, so the layer is fitted
    // again last.
    m_layer->refit();
}

void CameraScanner::stopCamera()
{
    // Makes repeated calls harmless: a scan that succeeded is stopped in found(), again in
    // modalClosed() and once more in the destructor.
    if (!m_running || m_stopped)
        return;
    m_stopped = true;
    if (m_camera)
        m_camera->stop();
    // Detaching the sink keeps frames still on their way from the session from reaching
    // takeFrame().
    if (m_session)
        m_session->setVideoSink(nullptr);
    m_view->clear();
}

void CameraScanner::takeFrame(const QVideoFrame& frame)
{
    if (!m_running || m_stopped || m_reported || !frame.isValid())
        return;
    const QImage image = frame.toImage();
    if (image.isNull())
        return;
    // Each readable frame is shown, even when the gate turns it away below, so the picture stays
    // smooth while decoding is slower.
    m_view->setFrame(image);
    if (!m_gate.admit(m_clock.elapsed()))
        return;
    // The view crops the frame, so the marked box has to be converted from view coordinates to the
    // frame's own pixels using both sizes.
    const QRect box = catalogue::scanBoxInFrame(image.size(), m_view->size());
    // The worker gets its own copies of the image and box and touches no member. The continuation
    // takes this dialog as its context and so runs on its thread, where the flags and the gate can
    // be used without locks.
    QtConcurrent::run([image, box] { return catalogue::decodeScanFrame(image, box); })
        .then(this, [this](const QString& text) {
            // Released for empty results as well, before found(), so a frame without a code does
            // not hold up the next one.
            m_gate.release();
            if (!text.isEmpty())
                found(text);
        });
}

void CameraScanner::found(const QString& text)
{
    // A decode may finish after the dialog was closed or the camera failed; its late result is
    // dropped here.
    if (m_reported || m_stopped)
        return;
    m_reported = true;
    stopCamera();
    // Emitted last, with the camera stopped and the flag set, so the receiver may remove the
    // dialog.
    Q_EMIT detected(text);
}

void CameraScanner::reject()
{
    // When the modal does not take the close request, the closing steps are run here directly, so
    // the owner still gets closeRequested().
    if (!m_layer->modal()->requestClose())
        modalClosed();
}

void CameraScanner::modalClosed()
{
    stopCamera();
    hide();
    Q_EMIT closeRequested();
}

} // namespace qv
