#pragma once
#include <cstddef>

namespace qv::assets::detail {

struct Entry {
    const char* path;
    const unsigned char* data; // Brotli-compressed bytes, or the bytes themselves when not compressed
    std::size_t compressedSize;
    std::size_t size; // decompressed size
    bool compressed;
};

extern const Entry kEntries[];
extern const std::size_t kEntryCount;

} // namespace qv::assets::detail
