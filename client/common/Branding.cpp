#include "common/Branding.h"
#include "common/WheelGuard.h"
#include "assets/AssetStore.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <iterator>

namespace qv {

QIcon applicationIcon()
{
    QSvgRenderer renderer(assets::load(QStringLiteral("/favicon.svg")));
    QIcon icon;
    // The sizes window decorations and task switchers draw; the desktop entry's icon serves larger ones.
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

namespace {

// A PNG from the store, read by the built-in reader alone (probing the content would load every
// image plugin).
QImage storedPng(const QString& path)
{
    QByteArray bytes = assets::load(path);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QPixmap brandLogo(int logicalHeight, qreal devicePixelRatio)
{
    // The sizes the build made; another size is scaled from the next larger one.
    static constexpr int kShipped[] = {112, 224, 256, 512};
    static QHash<int, QImage> scaled;
    const int px = qRound(logicalHeight * devicePixelRatio);
    auto it = scaled.find(px);
    if (it == scaled.end()) {
        const auto larger = std::find_if(std::begin(kShipped), std::end(kShipped), [px](int s) { return s >= px; });
        QImage image = larger != std::end(kShipped)
            ? storedPng(QStringLiteral("/assets/logo/quorvix-logo-%1.png").arg(*larger))
            : storedPng(QStringLiteral("/quorvix-logo.png"));
        if (image.width() != px && image.height() != px)
            image = image.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        it = scaled.insert(px, image);
    }
    QPixmap pm = QPixmap::fromImage(*it);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

namespace {

// Style sheets read images from files only: each "glyph:<name>/<RRGGBB>" in the sheet becomes an
// SVG file of that icon in that colour, in a folder of this run. Style sheet images are icons, so
// the SVG is drawn sharp at every size; writing PNGs instead would load every image plugin.
QString resolveStyleGlyphs(QString css)
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quorvix-style-XXXXXX"));
    static const QRegularExpression glyph(QStringLiteral("glyph:([a-z0-9-]+)/([0-9A-Fa-f]{6})"));
    QHash<QString, QString> done;
    for (const QRegularExpressionMatch& m : glyph.globalMatch(css)) {
        const QString key = m.captured(0);
        if (done.contains(key) || !dir.isValid())
            continue;
        QByteArray svg = assets::load(QStringLiteral("/assets/icons/") + m.captured(1) + QStringLiteral(".svg"));
        svg.replace("currentColor", "#" + m.captured(2).toLatin1());
        // A plain write: the folder is this run's own, and nothing needs the file to outlive a crash
        // (a saved file would wait for the disk, at every start).
        QFile file(dir.filePath(m.captured(1) + QLatin1Char('-') + m.captured(2) + QStringLiteral(".svg")));
        if (file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size() && file.flush())
            done.insert(key, file.fileName());
    }
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        css.replace(it.key(), it.value());
    return css;
}

// Gives every combo box's drop-down list a frameless, see-through window, so that the style
// sheet's rounded corners show instead of a square box. The list is made when a press or key first
// reaches the box (before the box opens it), not when the box is polished: most boxes of a screen
// are never opened.
class PopupRounder : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            if (auto* combo = qobject_cast<QComboBox*>(watched); combo && !combo->property(kRounded).toBool()) {
                combo->setProperty(kRounded, true);
                QWidget* popup = combo->view()->window();
                if (popup != combo->window() && !popup->testAttribute(Qt::WA_TranslucentBackground)) {
                    popup->setWindowFlags(popup->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
                    popup->setAttribute(Qt::WA_TranslucentBackground);
                }
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* kRounded = "_quorvix_popupRounded";
};

} // namespace

QString interfaceStyleSheet()
{
    return resolveStyleGlyphs(QString::fromUtf8(assets::load(QStringLiteral("/assets/style.css"))));
}

QString applyInterfaceResources(QApplication& app, bool withIcon, const QString& styleSheet)
{
    QString family;
    for (const QString& path : assets::paths()) {
        if (!path.startsWith(QLatin1String("/assets/fonts/Montserrat_")))
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(assets::load(path));
        if (id >= 0 && family.isEmpty())
            family = QFontDatabase::applicationFontFamilies(id).value(0);
    }
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    if (family.isEmpty())
        font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    app.setFont(font);
    app.setStyleSheet(styleSheet.isEmpty() ? interfaceStyleSheet() : styleSheet);
    WheelGuard::install(app);
    static PopupRounder* rounder = nullptr;
    if (!rounder) {
        rounder = new PopupRounder(&app);
        app.installEventFilter(rounder);
    }
    if (withIcon)
        app.setWindowIcon(applicationIcon());
    return family.isEmpty() ? font.family() : family;
}

} // namespace qv
