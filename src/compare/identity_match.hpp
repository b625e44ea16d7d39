#pragma once

#include "inventory/installed_plugin.hpp"
#include "project/fx_reference.hpp"
#include "reaper/plugin_cache.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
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

// Project lines, grouped by project in first-use order.
struct ProjectLines {
    std::string project;
    std::vector<std::size_t> lines;
    friend bool operator==(const ProjectLines&, const ProjectLines&) = default;
};

// A plug-in the projects need that nothing installed is: the references
// that resolve to nothing, one per description and target.
struct MissingPlugin {
    std::string description; // as the line writes it, or empty
    std::string format;      // "vst2", "vst3", "clap", "lv2", "au", "dx"
    std::string target;      // what the line asks for: file name, CLAP ID, LV2 URI, AU "Vendor: Name"
    std::vector<ProjectLines> needed_by;
    friend bool operator==(const MissingPlugin&, const MissingPlugin&) = default;
};

// A plug-in the projects need that no listed folder holds but Reaper's cache
// lists: Reaper loads it from a folder that was not listed (its own program
// folder, a system folder), so it is not missing.
struct InstalledElsewhere {
    std::string description; // as the line writes it, or empty
    std::string format;      // as MissingPlugin::format
    std::string file;        // what the line asks for, as MissingPlugin::target
    std::string cache_key;   // the cache's entry it resolves to: its file name, or the AU's "Vendor: Name"
    std::vector<ProjectLines> needed_by;
    friend bool operator==(const InstalledElsewhere&, const InstalledElsewhere&) = default;
};

// Which Reaper resource folder's cache was read, and what it lists.
struct CacheSource {
    std::string resource_folder;  // empty: no folder was read
    std::size_t cache_files = 0;  // cache files read there
    std::size_t plugin_files = 0; // cached files (VST, CLAP) in which Reaper found a plug-in
    std::size_t audio_units = 0;  // cached Audio Units
    friend bool operator==(const CacheSource&, const CacheSource&) = default;
};

// What the projects load. `plugins` holds one entry per installed path, in
// inventory order: each copy and each format of a plug-in is its own entry,
// a path the inventory gives twice is one entry, hard-linked names are
// separate entries (Reaper loads each). A shell file or an LV2 bundle with
// several plug-ins is one entry.
struct PluginUsage {
    std::vector<InstalledPluginUsage> plugins;           // one per installed path
    std::vector<InstalledElsewhere> installed_elsewhere; // in first-use order
    std::vector<MissingPlugin> missing;                  // neither installed nor cached; in first-use order
    CacheSource cache;
};

struct MatchOptions {
    bool ignore_offline = false; // offline instances load nothing
};

// What one project's references resolve to.
struct ProjectMatch {
    std::vector<std::pair<std::size_t, PluginUse>>
        uses;                           // the plug-in's index in PluginUsage::plugins, and the use
    std::vector<MissingPlugin> missing; // each with this project's lines only
    std::unordered_map<std::string, std::size_t> missing_index;   // description and target -> missing
    std::vector<InstalledElsewhere> elsewhere;                    // each with this project's lines only
    std::unordered_map<std::string, std::size_t> elsewhere_index; // as missing_index
};

// The matching below, project by project, so that a project's references
// need not outlive its match: build it once, match each project (from
// several threads at once if need be), then gather.
class PluginMatcher {
public:
    // Both must outlive the matcher. An installed path given more than once
    // counts once, as its first entry.
    PluginMatcher(const std::vector<InstalledPlugin>& installed, const PluginCache& cache,
                  MatchOptions options = {});
    ~PluginMatcher();
    PluginMatcher(const PluginMatcher&) = delete;
    PluginMatcher& operator=(const PluginMatcher&) = delete;

    // One reference of a project, added to what the project's earlier ones gave.
    void match_reference(const std::string& project, const FxReference& reference, ProjectMatch& into) const;
    ProjectMatch match_project(const std::string& project, const std::vector<FxReference>& references) const;
    // The usage of the projects matched, in the order of `matches`.
    PluginUsage usage(std::vector<ProjectMatch> matches) const;

private:
    class Rules;
    const std::vector<InstalledPlugin>& installed_;
    std::unique_ptr<const Rules> rules_;
    MatchOptions options_;
};

// Which installed plug-in each reference loads, tried rule by rule in
// Reaper's order (MatchRule). The cache, when not empty, links an installed
// file to the IDs Reaper found in it through the file's cache key. JS and
// video effects are no installed files and are passed over.
PluginUsage match_plugin_usage(const std::vector<ProjectReferences>& projects,
                               const std::vector<InstalledPlugin>& installed, const PluginCache& cache,
                               MatchOptions options = {});

} // namespace vireloup
