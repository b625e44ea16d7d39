#pragma once

#include <string>
#include <string_view>

namespace vireloup {

// Texts that must be UTF-8 when written out (CSV and JSON files), from bytes
// that may not be: a file name from a foreign disk, say.

// The text with every ill-formed sequence replaced by U+FFFD, exactly as the
// JSON writer (nlohmann's "replace" handler) does; well-formed text as it is.
std::string well_formed_utf8(std::string_view bytes);

// A path as the JSON outputs write it: well-formed UTF-8 as it is; in a path
// that is not, each byte that belongs to no well-formed UTF-8 sequence becomes
// U+0000 followed by the byte's value in two upper-case hexadecimal digits
// ("a\xFF.rpp" -> "a\u0000FF.rpp" in JSON). No path holds U+0000, so two
// paths never share a text, and the bytes are recovered by turning each
// U+0000 and the two digits after it back into that byte.
std::string escaped_path(std::string_view path);

} // namespace vireloup
