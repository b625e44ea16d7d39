#include "session/session_bytes.hpp"

#include "common/text_file.hpp"

#include <limits>

namespace vireloup {

// A device may never end (/dev/zero) and a pipe may never be written
// (loading would wait forever): both are refused, without waiting.
std::expected<std::string, std::string> read_session_bytes(const std::string& path)
{
    return read_whole_file(path, std::numeric_limits<std::size_t>::max() - 1);
}

} // namespace vireloup
