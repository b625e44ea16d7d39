#pragma once

#include "results/result_row.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vireloup {

// What the VST2, VST3, CLAP and AU files of one plug-in share: the row's
// name in lower-case letters and digits alone, without the words that name
// a format or an architecture ("x64", "vst3", "64bit"...) and without its
// vendor in front: "ProQ3_x64_", "Pro-Q 3" and "FabFilter Pro-Q 3" (vendor
// FabFilter) all give "proq3". "" for a name of no letter or digit.
std::string plugin_key(const ResultRow& row);

// The rows as groups of one plug-in each: rows of one key form a group; a
// row without a key is a group of its own. The rows are never changed.
struct PluginGroups {
    std::vector<std::size_t> group_of;             // by row index
    std::vector<std::vector<std::size_t>> members; // by group: row indices, ascending
    std::vector<std::string> keys;                 // by group
};

PluginGroups group_plugins(std::span<const ResultRow> rows);

// `order` with each group's rows together, at the place of the group's
// first row in `order` and in `order`'s order among themselves. Rows of a
// group that `order` leaves out stay out. Linear time.
std::vector<std::size_t> grouped_order(std::span<const std::size_t> order, const PluginGroups& groups);

// Every row index ordered by group key (then format, then path), ascending
// or the exact reverse: the order of the "Same plug-in" column.
std::vector<std::size_t> rows_by_group(std::span<const ResultRow> rows, const PluginGroups& groups,
                                       bool descending);

// The other rows of the row's group, for its "Same plug-in" cell:
// "vst3 used, clap unused"; "" when the row is alone.
std::string same_plugin_text(std::span<const ResultRow> rows, const PluginGroups& groups, std::size_t row);

} // namespace vireloup
