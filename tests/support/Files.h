#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>

class QTemporaryDir;

namespace qv::test {

// A PNG of one colour.
QByteArray pngBytes(const QColor& color, int width = 64, int height = 32);
// Writes `bytes` as `name` in `dir`; returns the file's path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

} // namespace qv::test
