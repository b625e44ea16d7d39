#pragma once

#include "common/local_time.hpp"
#include "common/platform.hpp"
#include "compare/unused_plugins.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace vireloup {

// One listed entry: a bullet with its title, then detail lines ("File: ...").
struct ReportItem {
    std::string title;
    std::vector<std::string> details;
};

// A list after the unused plug-ins, opened like theirs by rules and a title.
struct ReportSection {
    std::string title;
    std::vector<ReportItem> items;
};

// What a matching mode other than names adds: a line after the date naming
// it, and sections before the end. Empty, the report is the names mode's.
struct ReportAdditions {
    std::string matching;                    // "by plug-in file and ID"
    std::vector<std::string> matching_notes; // lines after the "Matching:" line
    std::vector<ReportSection> sections;
};

// The report text with '\n' line breaks (every line ends with one).
std::string unused_plugins_report_text(const std::vector<UnusedPlugin>& unused_plugins,
                                       std::size_t used_count, std::size_t total_count,
                                       const LocalDateTime& date, const ReportAdditions& additions = {});

// Writes the report file; returns the system's description on failure.
std::expected<void, std::string>
export_unused_plugins_report(const std::vector<UnusedPlugin>& unused_plugins, const std::string& output_file,
                             std::size_t used_count, std::size_t total_count, const Clock& clock,
                             LineEnding line_ending = native_line_ending(host_platform()),
                             const ReportAdditions& additions = {});

// The statistics text that follows a comparison run ("Analysis complete!..."),
// shared by the window's results box and the command line. The counts of
// plug-ins used from other folders and of missing ones, when given, get their
// own lines after the unused one.
std::string results_text(std::size_t installed, std::size_t used, std::size_t unused,
                         const std::string& report_path, std::optional<std::size_t> missing = std::nullopt,
                         std::optional<std::size_t> elsewhere = std::nullopt);

} // namespace vireloup
