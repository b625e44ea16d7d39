#pragma once

#include "inventory/installed_plugin.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// One plug-in Reaper found in a cached file (a shell file lists several).
struct CachedPlugin {
    std::string display_name;             // "Pro-Q 3 (FabFilter)", without "!!!VSTi"
    bool instrument = false;              // "!!!VSTi", "<inst>", CLAP instrument flag
    std::optional<std::string> unique_id; // VST: decimal
    std::optional<std::string> vst3_guid; // VST3: 32 upper-case hex digits
    std::optional<std::string> shell_id;  // the "<ID" of a shell's sub-plug-in line
    std::optional<std::string> clap_id;   // CLAP plug-in ID
    friend bool operator==(const CachedPlugin&, const CachedPlugin&) = default;
};

// One cached file (VST, CLAP) or one Audio Unit ("Vendor: Name").
struct CachedFile {
    std::string key; // as Reaper wrote it: a mangled file name, or the AU's "Vendor: Name"
    PluginFormat format = PluginFormat::Vst2; // from the key's extension; au for the AU cache
    bool shell = false;                       // the "<SHELL>" line of a shell file
    std::vector<CachedPlugin> plugins;        // none when Reaper found no plug-in in the file
    friend bool operator==(const CachedFile&, const CachedFile&) = default;
};

// One line of the [xvst3_compat] section: which VST3 declares itself a
// replacement of a VST2 plug-in, as Reaper wrote it.
struct Vst3Compat {
    std::string key;
    std::string value;
    friend bool operator==(const Vst3Compat&, const Vst3Compat&) = default;
};

struct PluginCache {
    std::vector<CachedFile> files;       // in the order of the cache files and their lines
    std::vector<std::string> read_files; // the cache files that were read
    // The cache files that could not be read, each as the failure's
    // description naming it: what they list is missing from `files`.
    std::vector<std::string> unread_files{};
};

// Reaper's cache files are well under 1 MB; one far larger is not read.
inline constexpr std::size_t max_cache_file_bytes = std::size_t{16} << 20;

// Everything read from the cache files of one resource folder.
struct CacheReading {
    PluginCache cache;
    std::vector<Vst3Compat> vst3_compat;
    // Lines of no form the reader knows, as "FILE:LINE: text" (blank lines
    // and section headers are never listed).
    std::vector<std::string> unread_lines;
};

// Reaper's cache key of a file name: every byte other than an ASCII letter,
// digit or '.' becomes '_' ("FabFilter Pro-Q 3.vst3" -> "FabFilter_Pro_Q_3.vst3").
std::string mangle_cache_key(std::string_view file_name);

// Reads every plug-in cache file of a Reaper resource folder
// (reaper-vstplugins*.ini, then reaper-clap-*.ini, then reaper-auplugins*.ini,
// each kind in name order). A folder without cache files gives an empty
// cache; a folder that cannot be listed gives the system's description of
// the failure. A cache file that cannot be read, or is larger than
// max_cache_file_bytes, is named in cache.unread_files, and the others are
// read all the same.
std::expected<CacheReading, std::string> read_cache_files(const std::string& resource_folder);

// What read_cache_files gives of the plug-ins.
std::expected<PluginCache, std::string> read_plugin_cache(const std::string& resource_folder);

} // namespace vireloup
