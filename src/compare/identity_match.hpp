#pragma once

#include "inventory/installed_plugin.hpp"
#include "project/fx_reference.hpp"
#include "reaper/plugin_cache.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace vireloup {

// The FX instances of one project, track template or FX chain.
struct ProjectReferences {
    std::string project; // its path as listed
    std::vector<FxReference> references;
};

// How a reference found its installed plug-in, in the order they are tried.
enum class MatchRule {
    FileName,        // the file field names the installed file (Reaper's cache key, case ignored)
    Identifier,      // VST3 class ID, VST unique or shell ID, CLAP ID, LV2 URI, AU name
    OtherSystemFile, // the same VST2 file under another system's convention
    Name,            // VST lines: the description's plug-in name equals the file's stem, normalised
};

// One project line that loads a plug-in.
struct PluginUse {
    std::string project;
    std::size_t line = 0;
    MatchRule rule = MatchRule::FileName;
    friend bool operator==(const PluginUse&, const PluginUse&) = default;
};

struct InstalledPluginUsage {
    InstalledPlugin plugin;
    std::vector<PluginUse> used_by; // in project order, then line order
    bool used() const noexcept { return !used_by.empty(); }
};

// A reference that resolves to nothing installed.
struct MissingReference {
    std::string project;
    FxReference reference;
    friend bool operator==(const MissingReference&, const MissingReference&) = default;
};

struct PluginUsage {
    std::vector<InstalledPluginUsage> plugins; // in inventory order
    std::vector<MissingReference> missing;     // in project order, then line order
};

struct MatchOptions {
    bool ignore_offline = false; // offline instances load nothing
};

// Which installed plug-in each reference loads, tried rule by rule in
// Reaper's order (MatchRule). The cache, when not empty, links an installed
// file to the IDs Reaper found in it through the file's cache key. JS and
// video effects are no installed files and are passed over.
PluginUsage match_plugin_usage(const std::vector<ProjectReferences>& projects,
                               const std::vector<InstalledPlugin>& installed, const PluginCache& cache,
                               MatchOptions options = {});

} // namespace vireloup
