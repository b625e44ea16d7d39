#pragma once

#include <expected>
#include <string>

namespace vireloup {

// The bytes of a session file: a regular file only (a device may never end, a
// pipe may never be written), or the failure's description naming the path.
std::expected<std::string, std::string> read_session_bytes(const std::string& path);

} // namespace vireloup
