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

std::string iso_date(std::int64_t seconds)
{
    // Days to civil date (Howard Hinnant's algorithm), proleptic Gregorian.
    std::int64_t days = seconds / 86400;
    if (seconds % 86400 < 0) {
        --days;
    }
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    const std::int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    return text.data();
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

} // namespace vireloup
