#include "results/row_order.hpp"

#include "common/unicode_text.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace vireloup {

namespace {

template <typename T> int compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compare_column(const ResultRow& a, const ResultRow& b, RowColumn column)
{
    switch (column) {
    case RowColumn::Status:
        return compare(a.status, b.status);
    case RowColumn::Name:
        return compare(a.name_key, b.name_key);
    case RowColumn::File:
        return compare(a.file, b.file);
    case RowColumn::Format:
        return compare(a.format, b.format);
    case RowColumn::Vendor:
        return compare(a.vendor_key, b.vendor_key);
    case RowColumn::Size:
        return compare(a.size, b.size);
    case RowColumn::Projects:
        return compare(a.projects, b.projects);
    case RowColumn::LastUsed:
        return compare(a.last_used, b.last_used);
    case RowColumn::SamePlugin:
        return 0;
    case RowColumn::Path:
        return compare(a.path.empty() ? a.file : a.path, b.path.empty() ? b.file : b.path);
    }
    return 0;
}

} // namespace

bool row_before(const ResultRow& a, const ResultRow& b, RowColumn column)
{
    if (const int by_column = compare_column(a, b, column); by_column != 0) {
        return by_column < 0;
    }
    return std::tie(a.name_key, a.path, a.file, a.status) < std::tie(b.name_key, b.path, b.file, b.status);
}

std::vector<std::size_t> sorted_rows(std::span<const ResultRow> rows, RowColumn column, bool descending)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
        return descending ? row_before(rows[b], rows[a], column) : row_before(rows[a], rows[b], column);
    });
    return order;
}

RowFilter make_row_filter(std::string_view typed)
{
    return {to_lower_full(typed)};
}

bool row_matches(const ResultRow& row, const RowFilter& filter)
{
    const auto status = static_cast<std::size_t>(row.status);
    if (status >= 4 || !filter.statuses[status]) {
        return false;
    }
    return filter.text_key.empty() || row.search_text.find(filter.text_key) != std::string::npos;
}

std::vector<std::size_t> filter_rows(std::span<const ResultRow> rows, std::span<const std::size_t> order,
                                     const RowFilter& filter)
{
    std::vector<std::size_t> shown;
    shown.reserve(order.size());
    for (const std::size_t index : order) {
        if (row_matches(rows[index], filter)) {
            shown.push_back(index);
        }
    }
    return shown;
}

} // namespace vireloup
