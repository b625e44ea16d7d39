#include "holding/usage_rows.hpp"

#include "common/path_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vireloup {

std::expected<UsageRows, std::string> read_usage_rows(std::string_view text)
{
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("not a usage file (JSON): ") + error.what());
    }
    const auto plugins = document.is_object() ? document.find("plugins") : document.end();
    if (!document.is_object() || plugins == document.end() || !plugins->is_array()) {
        return std::unexpected(std::string("not a usage file: no \"plugins\" list"));
    }
    UsageRows rows;
    std::size_t number = 0;
    for (const auto& row : *plugins) {
        ++number;
        const auto path = row.is_object() ? row.find("path") : row.end();
        const auto used = row.is_object() ? row.find("used") : row.end();
        if (!row.is_object() || path == row.end() || !path->is_string() ||
            path->get_ref<const std::string&>().empty() || used == row.end() || !used->is_boolean()) {
            return std::unexpected("plug-in row " + std::to_string(number) +
                                   " has no \"path\" or no true-or-false \"used\"");
        }
        rows.all.push_back(path->get<std::string>());
        if (!used->get<bool>()) {
            rows.unused.push_back(rows.all.back());
        }
    }
    if (const auto folders = document.find("plugin_folders"); folders != document.end()) {
        if (!folders->is_array() ||
            !std::ranges::all_of(*folders, [](const auto& folder) { return folder.is_string(); })) {
            return std::unexpected(std::string("\"plugin_folders\" is not a list of paths"));
        }
        rows.plugin_folders = folders->get<std::vector<std::string>>();
    }
    if (const auto resource = document.find("resource_folder"); resource != document.end()) {
        if (!resource->is_string() && !resource->is_null()) {
            return std::unexpected(std::string("\"resource_folder\" is neither a path nor null"));
        }
        rows.resource_folder = resource->is_string() ? resource->get<std::string>() : std::string();
    }
    return rows;
}

std::expected<UsageRows, std::string> read_usage_rows_file(const std::string& path, std::uintmax_t limit)
{
    std::error_code error;
    const auto fs_path = to_fs_path(path);
    const auto status = std::filesystem::status(fs_path, error);
    if (error) {
        return std::unexpected(path + ": " + error.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        return std::unexpected(path + ": not a file");
    }
    const auto size = std::filesystem::file_size(fs_path, error);
    if (error || size > limit) {
        return std::unexpected(path + ": " +
                               (error ? error.message() : std::string("too large for a usage file")));
    }
    std::ifstream in(fs_path, std::ios::binary);
    // Read to the end, never past the limit: the file may grow meanwhile.
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > limit) {
            return std::unexpected(path + ": too large for a usage file");
        }
    }
    if (in.bad()) {
        return std::unexpected(path + ": the file could not be read");
    }
    auto rows = read_usage_rows(text);
    if (!rows) {
        return std::unexpected(path + ": " + rows.error());
    }
    return rows;
}

} // namespace vireloup
