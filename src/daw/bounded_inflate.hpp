#pragma once

#include <cstddef>
#include <expected>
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

// The whole decompressed contents of a gzip file (several members are read
// one after the other, as gzip itself does), or why not: "damaged" with
// zlib's reason, "ends early", or too_large_decompressed when the contents
// would pass `limit`. Time linear in the output.
std::expected<std::string, std::string> gunzip_bounded(std::string_view bytes,
                                                       std::size_t limit = decompressed_size_limit);

} // namespace vireloup
