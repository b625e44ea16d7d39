#pragma once

#include "common/platform.hpp"
#include "session/session_data.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace vireloup {

// Writes the file safely (an earlier file survives a failed save).
std::expected<void, std::string>
write_session_file(const std::string& path, const SessionData& data,
                   LineEnding line_ending = native_line_ending(host_platform()));

// Reads and tests a session file (see parse_session_bytes for the rules).
std::expected<SessionData, SessionReadError> read_session_file(const std::string& path);

// The same tests on a file's bytes.
std::expected<SessionData, SessionReadError> parse_session_text(std::string_view bytes);

} // namespace vireloup
