#include "project/project_folders.hpp"

#include "common/folder_walk.hpp"
#include "daw/daw_project.hpp"

#include <algorithm>
#include <array>

namespace vireloup {

namespace {

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `lower_suffix` in lower case.
bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix)
{
    if (text.size() < lower_suffix.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - lower_suffix.size());
    return std::ranges::equal(tail, lower_suffix, [](char a, char b) { return ascii_lower(a) == b; });
}

bool equals_ignoring_case(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && ends_with_ignoring_case(text, lower);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether `text` matches `shape`, where '9' stands for a digit.
bool has_shape(std::string_view text, std::string_view shape)
{
    return std::ranges::equal(text, shape, [](char c, char s) { return s == '9' ? is_digit(c) : c == s; });
}

std::string_view last_component(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Path order, component by component: the separator sorts before any other
// byte, so "a/x" comes before "a b/x" and "a-b".
bool path_less(const std::string& a, const std::string& b)
{
    return std::ranges::lexicographical_compare(a, b, [](char x, char y) {
        const auto key = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
        return key(x) < key(y);
    });
}

std::string joined(const std::string& folder, const std::string& relative)
{
    if (folder.empty() || folder.back() == '/') {
        return folder + relative;
    }
    return folder + '/' + relative;
}

bool leads_to_plain_file(const WalkEntry& entry)
{
    switch (entry.type()) {
    case EntryType::file:
        return true;
    case EntryType::link: {
        const auto status = entry.status(true);
        return status && status->type == EntryType::file;
    }
    default:
        return false;
    }
}

} // namespace

bool is_project_file_name(std::string_view name, bool with_templates)
{
    return ends_with_ignoring_case(name, ".rpp") ||
           (with_templates &&
            (ends_with_ignoring_case(name, ".rtracktemplate") || ends_with_ignoring_case(name, ".rfxchain") ||
             daw_project_format(name).has_value()));
}

bool is_timestamped_backup_name(std::string_view name)
{
    // Reaper names them after the project: "-YYYY-MM-DD_HHMM" or
    // "-YYYY-MM-DD_HHMMSS" before the extension.
    if (!ends_with_ignoring_case(name, ".rpp")) {
        return false;
    }
    const std::string_view stem = name.substr(0, name.size() - 4);
    constexpr std::array<std::string_view, 2> shapes{"-9999-99-99_9999", "-9999-99-99_999999"};
    return std::ranges::any_of(shapes, [stem](std::string_view shape) {
        return stem.size() > shape.size() && has_shape(stem.substr(stem.size() - shape.size()), shape);
    });
}

ProjectFolderListing list_project_folder(const std::string& folder, bool with_templates,
                                         const std::stop_token& stop, const ListingProgress& progress)
{
    ProjectFolderListing listing;
    listing.listed = walk_folder(
        folder,
        [&](const WalkEntry& entry) {
            if (!is_project_file_name(entry.name(), with_templates) || !leads_to_plain_file(entry)) {
                return WalkStep::go_on;
            }
            std::string path = joined(folder, entry.relative_path());
            if ((equals_ignoring_case(last_component(entry.folder_path()), "backups") &&
                 is_timestamped_backup_name(entry.name())) ||
                (with_templates && is_daw_backup(entry.relative_path()))) {
                listing.skipped_backups.push_back(std::move(path));
                return WalkStep::go_on;
            }
            listing.files.push_back(std::move(path));
            if (progress) {
                progress(listing.files.size());
            }
            return WalkStep::go_on;
        },
        [&](std::string_view relative_path) {
            listing.unlisted_folders.push_back(joined(folder, std::string(relative_path)));
        },
        stop);
    std::ranges::sort(listing.files, path_less);
    std::ranges::sort(listing.skipped_backups, path_less);
    return listing;
}

std::vector<std::string> list_project_files(const std::string& folder, bool with_templates,
                                            std::stop_token stop)
{
    return list_project_folder(folder, with_templates, stop).files;
}

} // namespace vireloup
