#include "project/extract_plugins.hpp"

#include "project/project_text.hpp"

namespace vireloup {

std::expected<PluginNameSet, std::string> extract_plugins(const std::string& rpp_file)
{
    return find_in_project_file(rpp_file, find_plugin_names);
}

} // namespace vireloup
