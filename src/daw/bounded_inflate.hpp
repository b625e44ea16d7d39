#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vireloup {

// The largest decompressed document a project's reader takes (a gzip
// stream, one ZIP entry): 512 MiB. A file that would decompress to more is
// refused, so that a compression bomb costs no more than this.
inline constexpr std::size_t decompressed_size_limit = std::size_t{512} << 20;

// The message given when a stream would decompress to more than `limit`.
std::string too_large_decompressed(std::size_t limit);

// True when the bytes begin with gzip's magic number.
bool looks_gzip(std::string_view bytes) noexcept;

// The whole decompressed contents of a gzip file into `out` (several
// members are read one after the other, as gzip itself does); false with
// the reason in `error` when not: "Damaged" with zlib's reason, "ends
// early", or too_large_decompressed when the contents would pass `limit`.
// Time linear in the output. (No std::expected in this folder's inner
// functions, so that the fuzz targets build with clang 14.)
bool gunzip_bounded(std::string_view bytes, std::size_t limit, std::string& out, std::string& error);

} // namespace vireloup
