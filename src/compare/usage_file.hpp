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

// One row per installed plug-in, sorted by name then path (name, format,
// file, path, used "yes"/"no",
// the projects and lines that load it), then one per missing plug-in (used
// "missing", its description as name, no path). RFC 4180: a header row,
// records ended by CR LF, fields quoted where they hold a quote, comma or
// line break (a line break inside a field is LF, as the field holds it).
// UTF-8 throughout (ill-formed bytes as U+FFFD); a field that a spreadsheet
// would take for a formula begins with "'".
std::string usage_csv_text(const PluginUsage& usage);

// The same as one JSON object: {"plugins": [...], "missing": [...]}. Paths
// that are not UTF-8 are escaped (escaped_path).
std::string usage_json_text(const PluginUsage& usage);

std::expected<void, std::string> write_usage_file(const PluginUsage& usage, const std::string& path);

} // namespace vireloup
