#include "project/extract_plugins.hpp"

#include "project/project_pieces.hpp"

namespace vireloup {

std::expected<PluginNameSet, std::string> extract_plugins(const std::string& rpp_file)
{
    PluginNameSet names;
    const auto read = read_project_pieces(rpp_file, [&names](std::string_view text, bool at_end) {
        return find_plugin_names_in_piece(text, at_end, names);
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    return names;
}

} // namespace vireloup
