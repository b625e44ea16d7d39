#include "daw/daw_project.hpp"

#include "daw/ableton_set.hpp"
#include "daw/cubase_project.hpp"
#include "daw/dawproject.hpp"
#include "daw/fl_studio_project.hpp"
#include "daw/studio_one_song.hpp"
#include "project/read_project_file.hpp"

#include <array>
#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include "common/windows_path.hpp"
#endif

namespace vireloup {

namespace {

constexpr std::array<std::string_view, 6> extensions = {"als", "dawproject", "song", "flp", "cpr", "npr"};
constexpr std::array<ProjectFormat, 6> extension_formats = {
    ProjectFormat::AbletonLive, ProjectFormat::DawProject, ProjectFormat::StudioOne,
    ProjectFormat::FlStudio,    ProjectFormat::Cubase,     ProjectFormat::Cubase,
};

char lower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool contains_ignoring_case(std::string_view text, std::string_view part) noexcept
{
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (equals_ignoring_case(text.substr(i, part.size()), part)) {
            return true;
        }
    }
    return false;
}

std::string_view last_component(std::string_view path) noexcept
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string describe(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// The file's status, following links; an error code when it has none.
std::filesystem::file_status status_of(const std::string& path, std::error_code& error)
{
#ifdef _WIN32
    const std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        error = std::make_error_code(std::errc::invalid_argument);
        return {};
    }
    return std::filesystem::status(std::filesystem::path(*wide), error);
#else
    return std::filesystem::status(std::filesystem::path(path), error);
#endif
}

std::uintmax_t size_of(const std::string& path, std::error_code& error)
{
#ifdef _WIN32
    const std::optional<std::wstring> wide = system_path(path);
    if (!wide) {
        error = std::make_error_code(std::errc::invalid_argument);
        return 0;
    }
    return std::filesystem::file_size(std::filesystem::path(*wide), error);
#else
    return std::filesystem::file_size(std::filesystem::path(path), error);
#endif
}

constexpr const char* too_large = "Larger than 1 GiB, the largest project read";

} // namespace

std::span<const std::string_view> daw_project_extensions()
{
    return extensions;
}

std::optional<ProjectFormat> daw_project_format(std::string_view file_name)
{
    const std::string_view name = last_component(file_name);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view extension = name.substr(dot + 1);
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (equals_ignoring_case(extension, extensions[i])) {
            return extension_formats[i];
        }
    }
    return std::nullopt;
}

std::string_view project_format_tag(ProjectFormat format)
{
    switch (format) {
    case ProjectFormat::Reaper:
        return "RPP";
    case ProjectFormat::AbletonLive:
        return "ALS";
    case ProjectFormat::DawProject:
        return "DAWPROJECT";
    case ProjectFormat::StudioOne:
        return "SONG";
    case ProjectFormat::FlStudio:
        return "FLP";
    case ProjectFormat::Cubase:
        return "CPR";
    }
    return "";
}

std::string_view project_format_name(ProjectFormat format)
{
    switch (format) {
    case ProjectFormat::Reaper:
        return "Reaper project";
    case ProjectFormat::AbletonLive:
        return "Ableton Live set";
    case ProjectFormat::DawProject:
        return "DAWproject file";
    case ProjectFormat::StudioOne:
        return "Studio One song";
    case ProjectFormat::FlStudio:
        return "FL Studio project";
    case ProjectFormat::Cubase:
        return "Cubase or Nuendo project";
    }
    return "";
}

std::expected<std::vector<FxReference>, std::string> read_daw_project_bytes(ProjectFormat format,
                                                                            std::string_view file_bytes)
{
    if (file_bytes.size() > daw_project_size_limit) {
        return std::unexpected(std::string(too_large));
    }
    try {
        switch (format) {
        case ProjectFormat::AbletonLive:
            return read_ableton_set_references(file_bytes);
        case ProjectFormat::DawProject:
            return read_dawproject_references(file_bytes);
        case ProjectFormat::StudioOne:
            return read_studio_one_song_references(file_bytes);
        case ProjectFormat::FlStudio:
            return read_fl_studio_project_references(file_bytes);
        case ProjectFormat::Cubase:
            return read_cubase_project_references(file_bytes);
        case ProjectFormat::Reaper:
            break;
        }
    } catch (const std::bad_alloc&) {
        return std::unexpected(describe(ENOMEM));
    }
    return std::unexpected(std::string("Not a project of another DAW"));
}

std::expected<std::vector<FxReference>, std::string> read_daw_project_references(const std::string& path)
{
    const std::optional<ProjectFormat> format = daw_project_format(path);
    if (!format) {
        return std::unexpected(std::string("Not a project of another DAW"));
    }
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(std::string(nul_in_path));
    }
    std::error_code error;
    const std::filesystem::file_status status = status_of(path, error);
    if (error) {
        return std::unexpected(describe(error.value()));
    }
    if (std::filesystem::is_directory(status)) {
        return std::unexpected(describe(EISDIR));
    }
    if (!std::filesystem::is_regular_file(status)) {
        return std::unexpected(std::string(not_a_regular_file));
    }
    const std::uintmax_t size = size_of(path, error);
    if (!error && size > daw_project_size_limit) {
        return std::unexpected(std::string(too_large));
    }
    try {
        const auto bytes = read_project_file(path);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        return read_daw_project_bytes(*format, *bytes);
    } catch (const std::bad_alloc&) {
        return std::unexpected(describe(ENOMEM));
    }
}

bool is_daw_backup(std::string_view relative_path)
{
    const std::string_view name = last_component(relative_path);
    const std::string_view folders = relative_path.substr(0, relative_path.size() - name.size());
    // Each folder on the way, between separators.
    std::size_t start = 0;
    while (start < folders.size()) {
        std::size_t end = folders.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = folders.size();
        }
        const std::string_view folder = folders.substr(start, end - start);
        const std::optional<ProjectFormat> format = daw_project_format(name);
        if (format == ProjectFormat::AbletonLive && equals_ignoring_case(folder, "Backup")) {
            return true;
        }
        if (format == ProjectFormat::StudioOne && equals_ignoring_case(folder, "History")) {
            return true;
        }
        start = end + 1;
    }
    if (daw_project_format(name) != ProjectFormat::FlStudio) {
        return false;
    }
    const std::string_view stem = name.substr(0, name.rfind('.'));
    constexpr std::string_view backup_suffix = "_backup";
    return contains_ignoring_case(stem, "(autosave)") || contains_ignoring_case(stem, "(overwritten at") ||
           (stem.size() >= backup_suffix.size() &&
            equals_ignoring_case(stem.substr(stem.size() - backup_suffix.size()), backup_suffix));
}

} // namespace vireloup
