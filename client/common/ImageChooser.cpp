/*
 * Lets the user pick a picture, checks it and holds it as a data URL with a preview. A chosen path
 * is first checked for type and size on the calling thread, then read and decoded on a worker
 * thread; the result returns to this object's thread, where it either updates the preview and
 * emits imageChosen or emits refused with a message. A serial number shared by reading and
 * removing decides whether a finished read may still land. The preview is always drawn from the
 * stored data URL.
 */
#include "common/ImageChooser.h"
#include "common/FileChooser.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QLabel>
#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

ImageChooser::ImageChooser(QWidget* parent)
    : QFrame(parent)
    , m_types{QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/jpg")}
    , m_notImage(QStringLiteral("Please upload a PNG or JPEG image."))
{
    setObjectName(QStringLiteral("imageChooser"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    m_upload = new QPushButton(this);
    m_upload->setObjectName(QStringLiteral("uploadBox"));
    m_upload->setAccessibleName(QStringLiteral("Upload"));
    m_upload->setCursor(Qt::PointingHandCursor);
    m_upload->setFixedSize(132, 104);
    auto* boxCol = new QVBoxLayout(m_upload);
    boxCol->setContentsMargins(0, 10, 0, 10);
    boxCol->setSpacing(2);
    auto* plus = new QLabel(QStringLiteral("+"), m_upload);
    plus->setObjectName(QStringLiteral("uploadPlus"));
    plus->setAlignment(Qt::AlignCenter);
    auto* word = new QLabel(QStringLiteral("Upload"), m_upload);
    word->setObjectName(QStringLiteral("uploadWord"));
    word->setAlignment(Qt::AlignCenter);
    // The labels lie on top of the button and would otherwise take the mouse events meant for it.
    for (QLabel* l : {plus, word})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxCol->addWidget(plus);
    boxCol->addWidget(word);
    row->addWidget(m_upload, 0, Qt::AlignTop);

    auto* previewCol = new QVBoxLayout;
    previewCol->setSpacing(8);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->hide();
    m_remove = new QPushButton(this);
    m_remove->setProperty("variant", QStringLiteral("link"));
    m_remove->hide();
    previewCol->addWidget(m_preview, 0, Qt::AlignLeft);
    previewCol->addWidget(m_remove, 0, Qt::AlignLeft);
    previewCol->addStretch(1);
    row->addLayout(previewCol);
    row->addStretch(1);

    connect(m_upload, &QPushButton::clicked, this, &ImageChooser::openFileDialog);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        ++m_readSerial; // a read still under way no longer lands
        m_reading = false;
        setDataUrl(QString());
        Q_EMIT removed();
    });
}

void ImageChooser::setOfferedTypes(const QStringList& mimeTypes) { m_types = mimeTypes; }

// Counts the bytes of the file, not of the data URL, which is about a third longer. A file of
// exactly `bytes` passes, and zero or less turns the check off.
void ImageChooser::setSizeLimit(qint64 bytes, const QString& tooLargeMessage)
{
    m_limit = bytes;
    m_tooLarge = tooLargeMessage;
}

void ImageChooser::setNotImageMessage(const QString& message) { m_notImage = message; }

// A width of zero or less leaves the width open, and showPreview then derives a box from the
// height.
void ImageChooser::setPreviewSize(int width, int maxHeight)
{
    m_previewW = width;
    m_previewH = maxHeight;
    showPreview();
}

void ImageChooser::setPreviewAccessibleName(const QString& name) { m_preview->setAccessibleName(name); }

void ImageChooser::setRemoveText(const QString& text)
{
    m_remove->setText(text);
    // The link needs both a text and a picture; showPreview applies the same rule when the picture
    // changes.
    m_remove->setVisible(!text.isEmpty() && !m_dataUrl.isEmpty());
}

// Emits no signal, so a form can fill in a stored picture without it counting as the user's
// choice. An empty URL clears the preview.
void ImageChooser::setDataUrl(const QString& dataUrl)
{
    m_dataUrl = dataUrl;
    showPreview();
}

QString ImageChooser::fileDialogFilter() const
{
    QMimeDatabase db;
    QStringList globs;
    for (const QString& t : m_types) {
        // "image/jpg" is not a registered name; it stands for JPEG.
        const QString name = t == QLatin1String("image/jpg") ? QStringLiteral("image/jpeg") : t;
        for (const QString& g : db.mimeTypeForName(name).globPatterns())
            if (!globs.contains(g))
                globs << g;
    }
    return QStringLiteral("Images (%1)").arg(globs.join(QLatin1Char(' ')));
}

void ImageChooser::openFileDialog()
{
    QFileDialog dialog(window(), QStringLiteral("Choose an image"), chooserFolder(QStandardPaths::PicturesLocation), fileDialogFilter());
    dialog.setObjectName(QStringLiteral("imageFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.resize(860, 560); // the style sheet's roomy fields need more than the default size
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chooseFile(dialog.selectedFiles().constFirst());
}

// Refusals by type or size come before the serial changes, so a refused file leaves the present
// picture, and a read still under way, as they were.
void ImageChooser::chooseFile(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    // The service stores PNG, JPEG and WebP pictures: another image type (an SVG, a GIF) is refused
    // now, not when the form is saved.
    static const QStringList stored{QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/webp")};
    if (!stored.contains(mime)) {
        Q_EMIT refused(m_notImage);
        return;
    }
    if (m_limit > 0 && info.size() > m_limit) {
        Q_EMIT refused(m_tooLarge);
        return;
    }
    m_reading = true;
    // Only the newest read may land. If file A takes serial 4 and file B then takes 5, A's result
    // no longer matches and is dropped, even when it arrives last.
    const quint64 serial = ++m_readSerial;
    // The name says what the file should be; its bytes must be a picture of that kind (a text
    // file renamed .png would otherwise print as an empty logo).
    QtConcurrent::run([path, mime]() -> std::pair<QString, bool> {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {QString(), false};
        QByteArray bytes = f.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // canRead looks at little more than the beginning of the data, so the picture is decoded
        // in full to catch a damaged file.
        const bool picture = reader.canRead() && !reader.read().isNull();
        // The file's own bytes are encoded, not the decoded picture, so nothing is lost by
        // compressing again.
        return {picture ? toDataUrl(mime, bytes) : QString(), true};
    }).then(this, [this, serial](const std::pair<QString, bool>& read) {
        // m_reading is left alone here, because it now belongs to the newer read or was already
        // reset by Remove.
        if (serial != m_readSerial)
            return;
        m_reading = false;
        const QString& url = read.first;
        if (url.isEmpty()) {
            Q_EMIT refused(read.second ? m_notImage : QStringLiteral("The file could not be read."));
            return;
        }
        // Stored before the signal, so that the preview already shows the picture when the slots
        // of imageChosen run.
        setDataUrl(url);
        Q_EMIT imageChosen(url);
    });
}

// The three bytes of "Man" as image/png give "data:image/png;base64,TWFu".
QString ImageChooser::toDataUrl(const QString& mimeType, const QByteArray& bytes)
{
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// Everything after the first comma is taken as base64, and the media type before it is not
// consulted. A missing prefix or comma, or data that is no picture, gives a null image.
QImage ImageChooser::imageFromDataUrl(const QString& dataUrl)
{
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (!dataUrl.startsWith(QLatin1String("data:")) || comma < 0)
        return {};
    const QByteArray payload = QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1());
    return QImage::fromData(payload);
}

void ImageChooser::showPreview()
{
    const bool has = !m_dataUrl.isEmpty();
    m_remove->setVisible(has && !m_remove->text().isEmpty());
    if (!has) {
        m_preview->clear();
        m_preview->hide();
        return;
    }
    const QImage img = imageFromDataUrl(m_dataUrl);
    const qreal dpr = devicePixelRatioF();
    if (img.isNull()) {
        m_preview->setText(QStringLiteral("Preview unavailable"));
    } else {
        // With no width set, the box is four times as wide as it is high, so the height decides
        // for all but very wide pictures. A height of 80 gives a box of 320 by 80, in which a 1000
        // by 500 picture becomes 160 by 80.
        const int boxW = m_previewW > 0 ? m_previewW : 4 * m_previewH;
        // Scaled in device pixels and then marked with the ratio, so it stays sharp: at ratio 2
        // that picture has 320 by 160 pixels but still takes up 160 by 80. Pictures smaller than
        // the box are enlarged.
        const QImage scaled = img.scaled(qRound(boxW * dpr), qRound(m_previewH * dpr), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
        QPixmap pm = QPixmap::fromImage(scaled);
        pm.setDevicePixelRatio(dpr);
        m_preview->setPixmap(pm);
    }
    if (m_previewW > 0)
        m_preview->setFixedWidth(m_previewW);
    m_preview->setMaximumHeight(m_previewH);
    m_preview->show();
}

} // namespace qv
