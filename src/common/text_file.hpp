#pragma once

#include "common/platform.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace vireloup {

// Writes text (lines separated by '\n') as UTF-8 without a byte-order mark,
// every '\n' turned into the given line ending. The file is written to a
// temporary file beside the target and renamed over it, so the target is
// either wholly replaced or left as it was. Returns the system's description
// of the failure.
std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending);

// Reads a whole file into one string, or the system's description of the failure.
std::expected<std::string, std::string> read_whole_file(const std::string& path);

} // namespace vireloup
