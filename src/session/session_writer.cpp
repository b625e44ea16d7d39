#include "session/session_file.hpp"

#include "common/text_file.hpp"

namespace vireloup {

std::expected<void, std::string> write_session_file(const std::string& path, const SessionData& data,
                                                    LineEnding line_ending)
{
    return write_text_file(path, session_file_text(data), line_ending);
}

} // namespace vireloup
