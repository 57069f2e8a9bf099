#pragma once
#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;

namespace qv {

// An upload box ("+" and "Upload") with a preview of the chosen image. A chosen file becomes a data
// URL carrying the file's own MIME type and its bytes unchanged; the file is read off the GUI thread.
// A file that is not a PNG, JPEG or WebP picture (by its type and by its bytes), or is larger than the
// size limit, is refused with a message.
class ImageChooser : public QFrame {
    Q_OBJECT
public:
    explicit ImageChooser(QWidget* parent = nullptr);

    // MIME types offered by the file dialog, e.g. {"image/png", "image/jpeg", "image/jpg"}.
    void setOfferedTypes(const QStringList& mimeTypes);
    // Bytes; 0 = no limit.
    void setSizeLimit(qint64 bytes, const QString& tooLargeMessage);
    void setNotImageMessage(const QString& message); // "Please upload a PNG or JPEG image." unless told
    // The preview box: width 0 follows the image's aspect within maxHeight.
    void setPreviewSize(int width, int maxHeight);
    void setPreviewAccessibleName(const QString& name);
    // Shows a "Remove ..." button while an image is set.
    void setRemoveText(const QString& text);

    void setDataUrl(const QString& dataUrl); // shows it without emitting
    QString dataUrl() const { return m_dataUrl; }
    bool isReading() const { return m_reading; }

    QString fileDialogFilter() const;
    // Checks and reads the file; what the dialog calls with the chosen path. An empty path does nothing.
    void chooseFile(const QString& path);
    QLabel* preview() const { return m_preview; }
    QPushButton* uploadButton() const { return m_upload; }
    QPushButton* removeButton() const { return m_remove; }

    // "data:<mime>;base64,<bytes>"
    static QString toDataUrl(const QString& mimeType, const QByteArray& bytes);
    static QImage imageFromDataUrl(const QString& dataUrl);

public Q_SLOTS:
    void openFileDialog();

Q_SIGNALS:
    void refused(const QString& message);
    void imageChosen(const QString& dataUrl); // after the file has been read
    void removed();

private:
    void showPreview();

    QStringList m_types;
    qint64 m_limit = 0;
    QString m_tooLarge;
    QString m_notImage;
    QString m_dataUrl;
    int m_previewW = 156;
    int m_previewH = 104;
    bool m_reading = false;
    quint64 m_readSerial = 0;
    QPushButton* m_upload = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace qv
