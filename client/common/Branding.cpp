#include "common/Branding.h"
#include "assets/AssetStore.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace qv {

QIcon applicationIcon()
{
    QSvgRenderer renderer(assets::load(QStringLiteral("/favicon.svg")));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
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

QPixmap brandLogo(int logicalHeight, qreal devicePixelRatio)
{
    // Only the scaled sizes are kept: the decoded original is large (several MB) and used rarely.
    static QHash<int, QImage> scaled;
    const int px = qRound(logicalHeight * devicePixelRatio);
    auto it = scaled.find(px);
    if (it == scaled.end()) {
        const QImage full = QImage::fromData(assets::load(QStringLiteral("/quorvix-logo.png")), "PNG");
        it = scaled.insert(px, full.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap pm = QPixmap::fromImage(*it);
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QString applyInterfaceResources(QApplication& app)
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
    app.setStyleSheet(QString::fromUtf8(assets::load(QStringLiteral("/assets/style.css"))));
    app.setWindowIcon(applicationIcon());
    return family.isEmpty() ? font.family() : family;
}

} // namespace qv
