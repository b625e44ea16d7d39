#include "project/read_project_file.hpp"

#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

std::expected<ProjectFile, std::string> ProjectFile::open(const std::string& path)
{
    auto bytes = read_project_file(path);
    if (!bytes) {
        return std::unexpected(std::move(bytes.error()));
    }
    return ProjectFile(std::move(*bytes));
}

ProjectFile::ProjectFile(ProjectFile&& other) noexcept
    : bytes_(std::move(other.bytes_)), taken_(std::exchange(other.taken_, 0)), size_hint_(other.size_hint_)
{
}

ProjectFile::~ProjectFile() = default;

std::expected<std::size_t, std::string> ProjectFile::read(char* data, std::size_t size)
{
    const std::size_t count = std::min(size, bytes_.size() - taken_);
    std::memcpy(data, bytes_.data() + taken_, count);
    taken_ += count;
    return count;
}

} // namespace vireloup
