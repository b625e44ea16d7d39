#include "session/session_bytes.hpp"

#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <cerrno>
#include <system_error>

namespace vireloup {

std::expected<std::string, std::string> read_session_bytes(const std::string& path)
{
    const std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        const int error = path.empty() ? ENOENT : EINVAL;
        return std::unexpected(path + ": " + std::error_code(error, std::generic_category()).message());
    }
    auto bytes = read_windows_file(*wide, WindowsFileKind::regular);
    if (!bytes) {
        if (bytes.error() == not_a_regular_file_error) {
            return std::unexpected(path + ": Not a regular file");
        }
        return std::unexpected(path + ": " +
                               std::error_code(bytes.error(), std::generic_category()).message());
    }
    return std::move(*bytes);
}

} // namespace vireloup
