#include "session/session_bytes.hpp"
#include "session/session_file.hpp"

namespace vireloup {

std::expected<SessionData, SessionReadError> parse_session_text(std::string_view bytes)
{
    auto parsed = parse_session_bytes(bytes);
    if (!parsed.session) {
        return std::unexpected(std::move(parsed.error));
    }
    return std::move(*parsed.session);
}

std::expected<SessionData, SessionReadError> read_session_file(const std::string& path)
{
    const auto bytes = read_session_bytes(path);
    if (!bytes) {
        return std::unexpected(SessionReadError{SessionReadError::Kind::CannotLoad, bytes.error()});
    }
    return parse_session_text(*bytes);
}

} // namespace vireloup
