/*
 * Maps each plug-in format to a fixed lower-case name; a value outside the enumerators passes the
 * switch and yields "vst2".
 */
#include "inventory/installed_plugin.hpp"

namespace vireloup {

std::string_view plugin_format_name(PluginFormat format) noexcept
{
    switch (format) {
    case PluginFormat::Vst2:
        return "vst2";
    case PluginFormat::Vst3:
        return "vst3";
    case PluginFormat::Clap:
        return "clap";
    case PluginFormat::Lv2:
        return "lv2";
    case PluginFormat::Au:
        return "au";
    }
    return "vst2";
}

} // namespace vireloup
