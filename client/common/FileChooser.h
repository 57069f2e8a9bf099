#pragma once
#include <QStandardPaths>
#include <QString>

namespace qv {

// The folder a file chooser starts in: the standard `location` (Pictures, Documents …) when it
// exists, else the home folder. Given a folder that does not exist, Qt's chooser would put its
// name into the file name field instead.
QString chooserFolder(QStandardPaths::StandardLocation location);

} // namespace qv
