/*
 * Makes small input files for tests: a plain PNG encoded in memory, and bytes written into a
 * temporary directory.
 */
#include "Files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace qv::test {

QByteArray pngBytes(const QColor& color, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // The file is flushed and closed as f goes out of scope, so the caller can read it at once.
    return f.fileName();
}

} // namespace qv::test
