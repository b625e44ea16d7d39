#pragma once

#include "compare/identity_match.hpp"
#include "compare/usage_report.hpp"

#include <expected>
#include <optional>
#include <string>

namespace vireloup {

enum class UsageFileKind { Csv, Json };

// By the name's extension, letters' case ignored: ".csv" or ".json".
std::optional<UsageFileKind> usage_file_kind(const std::string& path);

// One row per installed path, sorted by name then path (name, format, file,
// path, used "yes"/"no", status "used"/"unused", the projects and lines that
// load it), then one per plug-in used from another folder (used "yes",
// status "installed elsewhere") and one per missing plug-in (used and status
// "missing"); these two have their description as name and no path.
// RFC 4180: a header row, CR LF line ends, fields quoted where they hold a
// quote, comma or line break.
std::string usage_csv_text(const PluginUsage& usage);

// The same as one JSON object:
// {"plugins": [...], "installed_elsewhere": [...], "missing": [...]}.
std::string usage_json_text(const PluginUsage& usage);

std::expected<void, std::string> write_usage_file(const PluginUsage& usage, const std::string& path);

} // namespace vireloup
