#include "project/read_project_file.hpp"

#include "common/windows_file.hpp"
#include "common/windows_path.hpp"

#include <cerrno>
#include <optional>
#include <system_error>

namespace vireloup {

namespace {

std::string describe(int error)
{
    if (error == not_a_regular_file_error) {
        return not_a_regular_file;
    }
    return std::error_code(error, std::generic_category()).message();
}

// The path in the system's form, or the description of why it has none.
std::expected<std::wstring, std::string> wide_path(const std::string& path)
{
    // The system would take the text before the NUL for the whole path.
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(std::string(nul_in_path));
    }
    std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        return std::unexpected(describe(path.empty() ? ENOENT : EINVAL));
    }
    return std::move(*wide);
}

} // namespace

std::expected<std::string, std::string> read_project_file(const std::string& path)
{
    const auto wide = wide_path(path);
    if (!wide) {
        return std::unexpected(wide.error());
    }
    // Devices never end or are whole disks; pipes are read to their end.
    auto bytes = read_windows_file(*wide, WindowsFileKind::regular_or_pipe);
    if (!bytes) {
        return std::unexpected(describe(bytes.error()));
    }
    return std::move(*bytes);
}

std::expected<ProjectFile, std::string> ProjectFile::open(const std::string& path)
{
    const auto wide = wide_path(path);
    if (!wide) {
        return std::unexpected(wide.error());
    }
    auto file = WindowsFileReader::open(*wide, WindowsFileKind::regular_or_pipe);
    if (!file) {
        return std::unexpected(describe(file.error()));
    }
    return ProjectFile(std::move(*file));
}

ProjectFile::ProjectFile(ProjectFile&& other) noexcept
    : file_(std::move(other.file_)), size_hint_(other.size_hint_)
{
}

ProjectFile::~ProjectFile() = default;

std::expected<std::size_t, std::string> ProjectFile::read(char* data, std::size_t size)
{
    const auto got = file_.read(data, size);
    if (!got) {
        return std::unexpected(describe(got.error()));
    }
    return *got;
}

} // namespace vireloup
