/*
 * Loads an SVG asset by name, recolours it and renders it into an icon, which a static cache then
 * serves to later calls with the same name, colour and size.
 */
#include "common/Glyph.h"
#include "assets/AssetStore.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qv {

QIcon glyphIcon(const QString& name, const QColor& color, int logicalSize)
{
    static QHash<QString, QIcon> cache;
    const QString cacheKey = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|')
        + QString::number(logicalSize);
    if (auto it = cache.constFind(cacheKey); it != cache.constEnd())
        return *it;
    QByteArray svg = assets::load(QStringLiteral("/assets/icons/") + name + QStringLiteral(".svg"));
    // The colour goes in without its alpha, because the painter's opacity applies that once below:
    // #80ff0000 is written as #ff0000 and drawn at about half opacity.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QIcon icon;
    if (renderer.isValid()) {
        for (int scale : {1, 2}) {
            QPixmap pm(logicalSize * scale, logicalSize * scale);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(color.alphaF());
            renderer.render(&p);
            p.end();
            icon.addPixmap(pm);
        }
    }
    // A failed render is cached too, as an empty icon, so the same key does not load the asset
    // again.
    cache.insert(cacheKey, icon);
    return icon;
}

} // namespace qv
