#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Resources carried inside the program, handed out by absolute path. Most are Brotli-compressed and
// decompressed on each request; those read often or in place (the interface fonts) are stored as
// they are and handed out without a copy (QByteArray::fromRawData: not NUL-terminated).
namespace qv::assets {

class AssetNotFound : public std::runtime_error {
public:
    explicit AssetNotFound(const QString& path);
};

// The decompressed bytes, or nothing when the path is not in the store.
std::optional<QByteArray> find(const QString& path);
// The decompressed bytes; throws AssetNotFound for a path that is not in the store.
QByteArray load(const QString& path);
bool contains(const QString& path);
QStringList paths();

// "/assets/logo_quorvix.<8 hex digits>.png": the brand logo under its hashed path.
QString logoPath();

} // namespace qv::assets
