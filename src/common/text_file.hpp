#pragma once

#include "common/platform.hpp"

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace vireloup {

// Writes text (lines separated by '\n') as UTF-8 without a byte-order mark,
// every '\n' turned into the given line ending.
//
// The kernel opens the path for writing first, following symbolic links under
// its own rules, so a file that may not be written is refused as the shell
// would refuse it. A path naming one of the process's own descriptors
// ("/dev/stdout", "/dev/fd/N"...) is written through that descriptor where it
// stands, in its own mode. A device or a pipe takes the text directly.
//
// A new file is created; a failed write leaves none. An existing file is
// written to a temporary file beside it, which is renamed over it, so the
// file is either wholly replaced or left as it was; the new file carries the
// earlier owner, group and permissions. A file that cannot be replaced that
// way and stay the same file to its users (one with several names, one reached
// through a link, one whose owner, group or permissions the writer could not
// give a new file, or one in a folder where nothing can be made) is written in
// place, and its earlier contents, when they can be read, are put back after
// a failure.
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

// Reads a whole regular file of at most `limit` bytes, never more than
// `limit` + 1 of them: a larger one is refused ("File too large"), as is a
// folder, device or pipe, without waiting on it ("Not a regular file").
// Returns the failure's description, naming the path.
std::expected<std::string, std::string> read_whole_file(const std::string& path, std::size_t limit);

} // namespace vireloup
