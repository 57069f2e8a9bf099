/*
 * Renders a widget into a PNG, creating the target folder first because save() does not make
 * missing folders.
 */
#include "Screens.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qv::test {

QString grabToPng(QWidget* widget, const QString& name)
{
    QString dir = qEnvironmentVariable("QUORVIX_SCREENS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(QUORVIX_SCREENS_DIR);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace qv::test
