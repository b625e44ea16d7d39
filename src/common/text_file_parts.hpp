#pragma once

// The pieces of the file writer that every system's implementation shares.

#include "common/platform.hpp"
#include "common/text_file.hpp"

#include <cerrno>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace vireloup::text_file_parts {

// "PATH: the system's description of the error".
inline std::string describe(int error, const std::string& path)
{
    return path + ": " + std::error_code(error, std::generic_category()).message();
}

inline std::expected<void, std::string> outcome(int error, const std::string& path)
{
    if (error != 0) {
        return std::unexpected(describe(error, path));
    }
    return {};
}

// The text with every '\n' turned into the line ending.
inline std::string with_line_endings(std::string_view text, LineEnding line_ending)
{
    if (line_ending == LineEnding::Lf) {
        return std::string(text);
    }
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

// Writes every byte, carrying on after short and interrupted writes; 0 or an
// errno value.
inline int write_all(int fd, std::string_view bytes, const WriteCall& write_call)
{
    while (!bytes.empty()) {
        const long written = write_call(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace vireloup::text_file_parts
