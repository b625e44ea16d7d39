#pragma once

// Windows only: reading a whole file the way every reader of the program does.

#include <cstdint>
#include <expected>
#include <string>

namespace vireloup {

// What a reader takes: anything (a device or pipe is read to its end), a
// file or a pipe, or a regular file only.
enum class WindowsFileKind { any, regular_or_pipe, regular };

// The errno value given for an entry of a kind the reader does not take.
inline constexpr int not_a_regular_file_error = -1;

// Reads the whole file at `path` (in the system's form, see system_path),
// opened with every sharing flag so that a file another program holds open
// is still read. The error is an errno value (EISDIR for a folder), or
// not_a_regular_file_error. A file of more than `limit` bytes gives EFBIG;
// reading stops as soon as more came.
std::expected<std::string, int> read_windows_file(const std::wstring& path, WindowsFileKind kind,
                                                  std::uint64_t limit = UINT64_MAX);

} // namespace vireloup
