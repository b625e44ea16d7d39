#include "project/extract_plugins.hpp"

#include "project/read_project_file.hpp"

#include <cerrno>
#include <new>
#include <system_error>

namespace vireloup {

std::expected<PluginNameSet, std::string> extract_plugins(const std::string& rpp_file)
{
    try {
        auto bytes = read_project_file(rpp_file);
        if (!bytes) {
            return std::unexpected(std::move(bytes.error()));
        }
        clean_project_text(*bytes);
        return find_plugin_names(*bytes);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::error_code(ENOMEM, std::generic_category()).message());
    }
}

} // namespace vireloup
