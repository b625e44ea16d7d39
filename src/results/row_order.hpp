#pragma once

#include "results/result_row.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The columns of the results, in their order on screen. SamePlugin shows
// the other rows of the row's plug-in (plugin_groups.hpp sorts by it).
enum class RowColumn { Status, Name, File, Format, Vendor, Size, Projects, LastUsed, SamePlugin, Path };
inline constexpr int row_column_count = 10;

// Whether a comes before b in ascending order of the column: names and
// vendors by their lower-cased text, sizes by bytes, dates by time, counts
// by number, file names by their text; an unknown size or date before any
// known one; SamePlugin needs the groups and is by name here. Rows equal in
// the column are ordered by name, then path, so every order is total.
bool row_before(const ResultRow& a, const ResultRow& b, RowColumn column);

// The rows' indices in the column's order, ascending or descending (the
// exact reverse).
std::vector<std::size_t> sorted_rows(std::span<const ResultRow> rows, RowColumn column, bool descending);

// Which rows to show: the typed text (case ignored) found in a row's name,
// vendor or path, and the row's status among those allowed.
struct RowFilter {
    std::string text_key;                        // lower-cased; "" matches every row
    bool statuses[4] = {true, true, true, true}; // by RowStatus
};

RowFilter make_row_filter(std::string_view typed);

bool row_matches(const ResultRow& row, const RowFilter& filter);

// The indices of `order` whose rows match, in that order.
std::vector<std::size_t> filter_rows(std::span<const ResultRow> rows, std::span<const std::size_t> order,
                                     const RowFilter& filter);

} // namespace vireloup
