#pragma once

#include "common/platform.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace vireloup {

// Writes text (lines separated by '\n') as UTF-8 without a byte-order mark,
// every '\n' turned into the given line ending. The file is written to a
// temporary file beside the target and renamed over it, so the target is
// either wholly replaced or left as it was. A symbolic link is followed and
// its target replaced; an existing file keeps its permissions. Where the
// target cannot be replaced that way (no file can be created beside it, or it
// may not be renamed over) but is itself writable, it is written in place,
// and its earlier contents are put back after a failure.
// Returns the system's description of the failure, naming the path.
std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending);

// The call that puts bytes into an open file, shaped like POSIX write():
// returns the number of bytes written, or -1 with errno set. The default is
// ::write; tests pass one that fails part of the way.
using WriteCall = std::function<long(int fd, const char* data, std::size_t size)>;

std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending, const WriteCall& write_call);

// Reads a whole file into one string, or the system's description of the failure.
std::expected<std::string, std::string> read_whole_file(const std::string& path);

} // namespace vireloup
