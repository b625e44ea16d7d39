#pragma once

#include "compare/identity_match.hpp"
#include "compare/usage_report.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vireloup {

enum class UsageFileKind { Csv, Json };

// Facts about the files, measured after the match, that a usage file may
// carry: each installed path's size in bytes, each project's modification
// time (seconds since 1970), each installed path's vendor (from Reaper's
// cache). A path or project absent here is not known.
struct UsageFacts {
    std::unordered_map<std::string, std::uint64_t> sizes;
    std::unordered_map<std::string, std::int64_t> project_times;
    std::unordered_map<std::string, std::string> vendors;
};

// What a usage file may say of the run that made it, so that holding its
// unused plug-ins later knows which folders Reaper's scan reads: the plug-in
// folders listed, and Reaper's resource folder (empty: none known).
struct UsageRun {
    std::vector<std::string> plugin_folders;
    std::string resource_folder;
};

// By the name's extension, letters' case ignored: ".csv" or ".json".
std::optional<UsageFileKind> usage_file_kind(const std::string& path);

// One row per installed path, sorted by name then path (name, format, file,
// path, used "yes"/"no", status "used"/"unused", the projects and lines that
// load it), then one per plug-in used from another folder (used "yes",
// status "installed elsewhere") and one per missing plug-in (used and status
// "missing"); these two have their description as name and no path.
// RFC 4180: a header row, records ended by CR LF, fields quoted where they
// hold a quote, comma or line break (a line break inside a field is LF, as
// the field holds it). UTF-8 throughout (ill-formed bytes as U+FFFD); a field
// that a spreadsheet would take for a formula begins with "'".
// With facts, each row also has "size" (bytes; empty when not known) and
// "last_used" (the newest modification date, ISO 8601 in UTC, of the
// projects on the row; empty when not known) and "vendor" (an installed
// path's from the facts, the others' from their description; empty when not
// known), at the row's end.
std::string usage_csv_text(const PluginUsage& usage, const UsageFacts* facts = nullptr);

// The same as one JSON object:
// {"plugins": [...], "installed_elsewhere": [...], "missing": [...]}. Paths
// that are not UTF-8 are escaped (escaped_path). With facts, each member has
// "size", "last_used" and "vendor" too (null when not known). With the run,
// two more members follow: "plugin_folders" (an array of paths) and
// "resource_folder" (a path, or null when none was known).
std::string usage_json_text(const PluginUsage& usage, const UsageFacts* facts = nullptr,
                            const UsageRun* run = nullptr);

// The run is written to a JSON file only: a CSV file has no place for it.
std::expected<void, std::string> write_usage_file(const PluginUsage& usage, const std::string& path,
                                                  const UsageFacts* facts = nullptr,
                                                  const UsageRun* run = nullptr);

} // namespace vireloup
