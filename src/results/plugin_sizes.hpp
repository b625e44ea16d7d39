#pragma once

#include "compare/usage_file.hpp"
#include "results/result_row.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace vireloup {

// How many entries the size of one bundle may walk before it gives up.
inline constexpr std::size_t size_entry_limit = 1'000'000;

// The bytes an installed entry takes: a file's size (a link to it
// followed), or for a bundle folder the sum of the regular files below it,
// each file counted once however many names it has; links and other
// entries inside the bundle are neither followed nor counted. Nothing when
// the entry cannot be examined, or the bundle holds more than
// `entry_limit` entries, or stop was requested.
std::optional<std::uint64_t> plugin_size(const std::string& path, const std::stop_token& stop = {},
                                         std::size_t entry_limit = size_entry_limit);

// The projects' modification times, each project once (seconds since 1970).
using ProjectTimes = std::unordered_map<std::string, std::int64_t>;

ProjectTimes project_times(const std::vector<ResultRow>& rows, const std::stop_token& stop = {});

// Sets each row's last use: the newest time among the projects of its
// uses; unknown when none of them has one.
void set_last_used(std::vector<ResultRow>& rows, const ProjectTimes& times);

// What a usage file carries beyond the match: every installed path's size
// and every project's modification time.
UsageFacts measure_usage_facts(const PluginUsage& usage, const std::stop_token& stop = {});

} // namespace vireloup
