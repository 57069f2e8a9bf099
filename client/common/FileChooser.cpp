/*
 * Picks a start folder that exists: an empty or missing standard location gives way to home.
 */
#include "common/FileChooser.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

QString chooserFolder(QStandardPaths::StandardLocation location)
{
    const QString folder = QStandardPaths::writableLocation(location);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

} // namespace qv
