/*
 * Serves resources from a constant table by path. A lookup walks the table in order and compares
 * the UTF-8 path exactly, case included; the entry it finds is either wrapped in place or unpacked
 * into a new buffer. Nothing is cached, so every request for a compressed entry decodes it again.
 */
#include "assets/AssetStore.h"
#include "assets/AssetStoreData.h"

#include <brotli/decode.h>

#include <cstring>

namespace qv::assets {

using detail::kEntries;
using detail::kEntryCount;

AssetNotFound::AssetNotFound(const QString& path)
    : std::runtime_error("asset not found: " + path.toStdString())
{
}

namespace {

const detail::Entry* lookup(const QString& path)
{
    const QByteArray key = path.toUtf8();
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        if (std::strcmp(kEntries[i].path, key.constData()) == 0)
            return &kEntries[i];
    }
    return nullptr;
}

} // namespace

std::optional<QByteArray> find(const QString& path)
{
    const detail::Entry* e = lookup(path);
    if (!e)
        return std::nullopt;
    // The returned array points straight into the table, which lives as long as the program; Qt
    // copies the bytes only when a holder modifies them.
    if (!e->compressed)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(e->data), qsizetype(e->size));
    QByteArray out(static_cast<qsizetype>(e->size), Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the bytes written, so a stream that
    // unpacks to less than the recorded size is caught too.
    size_t outSize = e->size;
    const auto rc = BrotliDecoderDecompress(e->compressedSize, e->data, &outSize,
                                            reinterpret_cast<uint8_t*>(out.data()));
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || outSize != e->size)
        throw std::runtime_error("asset store corrupt: " + path.toStdString());
    return out;
}

QByteArray load(const QString& path)
{
    if (auto data = find(path))
        return *data;
    throw AssetNotFound(path);
}

bool contains(const QString& path)
{
    return lookup(path) != nullptr;
}

QStringList paths()
{
    QStringList out;
    for (std::size_t i = 0; i < kEntryCount; ++i)
        out << QString::fromUtf8(kEntries[i].path);
    return out;
}

QString logoPath()
{
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const QString p = QString::fromUtf8(kEntries[i].path);
        if (p.startsWith(QLatin1String("/assets/logo_quorvix.")))
            return p;
    }
    throw AssetNotFound(QStringLiteral("/assets/logo_quorvix.*.png"));
}

} // namespace qv::assets
