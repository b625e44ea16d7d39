#include "results/row_text.hpp"

#include <array>
#include <charconv>
#include <cstdio>

namespace vireloup {

std::string size_text(std::uint64_t bytes)
{
    if (bytes < 1000) {
        return std::to_string(bytes) + " B";
    }
    constexpr std::array<const char*, 6> units = {"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // 999.95 kB would print as "1000.0 kB": move up a unit before that.
    while (value >= 999.95 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    std::array<char, 32> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 1).ptr;
    return std::string(digits.data(), end) + ' ' + units[unit];
}

std::string count_text(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

std::string summary_text(std::span<const ResultRow> rows)
{
    std::uint64_t unused = 0;
    std::uint64_t unused_bytes = 0;
    std::uint64_t all_bytes = 0;
    for (const ResultRow& row : rows) {
        if (row.status != RowStatus::Unused && row.status != RowStatus::Used) {
            continue;
        }
        const std::uint64_t bytes = row.size.value_or(0);
        all_bytes += bytes;
        if (row.status == RowStatus::Unused) {
            ++unused;
            unused_bytes += bytes;
        }
    }
    return count_text(unused) + (unused == 1 ? " unused plug-in, " : " unused plug-ins, ") +
           size_text(unused_bytes) + " of " + size_text(all_bytes);
}

namespace {

std::uint64_t bytes_of(std::span<const ResultRow> rows, std::span<const std::size_t> indices)
{
    std::uint64_t bytes = 0;
    for (const std::size_t at : indices) {
        if (at < rows.size() && !rows[at].path.empty()) {
            bytes += rows[at].size.value_or(0);
        }
    }
    return bytes;
}

} // namespace

std::string shown_text(std::span<const ResultRow> rows, std::span<const std::size_t> shown)
{
    return count_text(shown.size()) + " of " + count_text(rows.size()) + " shown, " +
           size_text(bytes_of(rows, shown));
}

std::string selection_text(std::span<const ResultRow> rows, std::span<const std::size_t> selected)
{
    if (selected.empty()) {
        return {};
    }
    return count_text(selected.size()) + " selected, " + size_text(bytes_of(rows, selected));
}

} // namespace vireloup
