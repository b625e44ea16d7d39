#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

enum class PluginFormat { Vst2, Vst3, Clap, Lv2, Au };

// "vst2", "vst3", "clap", "lv2", "au".
std::string_view plugin_format_name(PluginFormat format) noexcept;

// One installed plug-in entry of any format, found by the full inventory.
struct InstalledPlugin {
    PluginFormat format = PluginFormat::Vst2;
    std::string file; // the entry's own name, as a project's file field names it
    std::string path; // the full path; for a bundle, the bundle folder
    // What identifies it, read from its files: VST3 class IDs (32 upper-case
    // hex digits), LV2 plug-in URIs; empty for the rest.
    std::vector<std::string> ids;
    // Display names found beside the IDs (VST3 classes, LV2 plug-ins).
    std::vector<std::string> names;
    friend bool operator==(const InstalledPlugin&, const InstalledPlugin&) = default;
};

} // namespace vireloup
