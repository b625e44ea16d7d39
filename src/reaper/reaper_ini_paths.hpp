#pragma once

#include "common/platform.hpp"
#include "reaper/resource_folder.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// reaper.ini is a few dozen kilobytes; anything far larger is no file of Reaper's.
inline constexpr std::size_t max_reaper_ini_bytes = std::size_t{4} << 20;
inline constexpr std::size_t max_reaper_ini_paths = 4096;

// The plug-in folders a reaper.ini names: the values of every key whose name
// begins with "vstpath", "clap_path" or "lv2path" (letter case ignored; such
// as vstpath64, clap_path_win64), split at ';', spaces around each trimmed.
// A leading "~" is the home folder given (none: the path is passed over);
// paths that are not absolute on the platform, and every other key, are
// passed over. In the file's order, each path once, the first
// max_reaper_ini_paths of them (Reaper's own lists hold a handful).
std::vector<std::string> reaper_ini_plugin_paths(std::string_view text, Platform platform,
                                                 const std::string& home);

// The same from the reaper.ini in `resource_folder`; an error when it cannot
// be read (missing, larger than max_reaper_ini_bytes, not a regular file). The home folder is
// HOME (USERPROFILE on Windows) of `environment`.
std::expected<std::vector<std::string>, std::string>
read_reaper_ini_plugin_paths(const std::string& resource_folder, Platform platform,
                             const EnvironmentLookup& environment);

} // namespace vireloup
