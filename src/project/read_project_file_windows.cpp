#include "project/read_project_file.hpp"

#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <cerrno>
#include <system_error>

namespace vireloup {

std::expected<std::string, std::string> read_project_file(const std::string& path)
{
    // The system would take the text before the NUL for the whole path.
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(std::string(nul_in_path));
    }
    const std::optional<std::wstring> wide = system_path(path);
    const int invalid = path.empty() ? ENOENT : EINVAL;
    if (!wide) {
        return std::unexpected(std::error_code(invalid, std::generic_category()).message());
    }
    // Devices never end or are whole disks; pipes are read to their end.
    auto bytes = read_windows_file(*wide, WindowsFileKind::regular_or_pipe);
    if (!bytes) {
        if (bytes.error() == not_a_regular_file_error) {
            return std::unexpected(std::string(not_a_regular_file));
        }
        return std::unexpected(std::error_code(bytes.error(), std::generic_category()).message());
    }
    return std::move(*bytes);
}

} // namespace vireloup
