#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The installed plug-ins a files-mode usage file (JSON) lists.
struct UsageRows {
    std::vector<std::string> unused; // the paths of the rows marked unused, in the file's order
    std::vector<std::string> all;    // every row's path, used or not
    // What the run that wrote the file scanned, when the file says
    // (files written before these were kept do not).
    std::optional<std::vector<std::string>> plugin_folders;
    std::optional<std::string> resource_folder; // "" when the run knew none
};

// Reads the "plugins" rows of a usage JSON text: each row's "path" (a
// string) and "used" (true or false). Other members, and the other sections
// ("missing", "installed_elsewhere"), are passed over; "plugin_folders" (an
// array of paths) and "resource_folder" (a path or null) are read when there. A row without a path
// or a yes-or-no "used" is an error that names the row.
std::expected<UsageRows, std::string> read_usage_rows(std::string_view text);

// The same from a file of at most `limit` bytes, regular files only.
std::expected<UsageRows, std::string> read_usage_rows_file(const std::string& path,
                                                           std::uintmax_t limit = std::uintmax_t{1} << 30);

} // namespace vireloup
