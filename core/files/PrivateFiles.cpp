/*
 * Creates folders and empty files with owner-only rights set in the creating call itself, not by a
 * later change of mode.
 */
#include "files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::files {

bool makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // The root is its own parent, which ends the recursion.
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute && !makePrivateFolder(parent))
        return false;
    // mkdir also fails when another process has just made the folder, hence the second look.
    return ::mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) == 0 || QFileInfo(absolute).isDir();
}

bool createPrivateFile(const QString& path)
{
    // O_EXCL makes the existence check and the creation one step, so an existing file is neither
    // opened nor emptied.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        return ::close(fd) == 0;
    return errno == EEXIST;
}

} // namespace qv::files
