#pragma once

#include "common/local_time.hpp"
#include "common/platform.hpp"
#include "compare/unused_plugins.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

namespace vireloup {

// The report text with '\n' line breaks (every line ends with one).
std::string unused_plugins_report_text(const std::vector<UnusedPlugin>& unused_plugins,
                                       std::size_t used_count, std::size_t total_count,
                                       const LocalDateTime& date);

// Writes the report file; returns the system's description on failure.
std::expected<void, std::string>
export_unused_plugins_report(const std::vector<UnusedPlugin>& unused_plugins, const std::string& output_file,
                             std::size_t used_count, std::size_t total_count, const Clock& clock,
                             LineEnding line_ending = native_line_ending(host_platform()));

// The statistics text that follows a comparison run ("Analysis complete!..."),
// shared by the window's results box and the command line.
std::string results_text(std::size_t installed, std::size_t used, std::size_t unused,
                         const std::string& report_path);

} // namespace vireloup
