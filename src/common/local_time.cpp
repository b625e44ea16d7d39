/*
 * Turns a LocalDateTime into text in three fixed forms and reads the ISO form back. Writing goes
 * through strftime, with microseconds added by hand; reading checks length, separators, digits and
 * ranges in that order, each step relying on the ones before. No time zone is applied in either
 * direction.
 */
#include "common/local_time.hpp"

#include <array>
#include <cstddef>
#include <ctime>

namespace vireloup {

namespace {

std::string format_with(const LocalDateTime& t, const char* pattern)
{
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    fields.tm_year = t.year - 1900;
    fields.tm_mon = t.month - 1;
    fields.tm_mday = t.day;
    fields.tm_hour = t.hour;
    fields.tm_min = t.minute;
    fields.tm_sec = t.second;
    fields.tm_isdst = -1;
    std::array<char, 64> buffer{};
    // strftime returns 0 when the text and its end mark do not fit in the 64 bytes, which gives an
    // empty string.
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), pattern, &fields);
    return {buffer.data(), length};
}

// Reads exactly `count` decimal digits starting at `pos`.
std::optional<int> digits(const std::string& text, std::size_t pos, std::size_t count)
{
    // Positions are not checked against the text's length; the caller has to do that first.
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return month == 2 && is_leap_year(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

} // namespace

std::string format_file_stamp(const LocalDateTime& t)
{
    return format_with(t, "%Y%m%d_%H%M%S");
}

std::string format_display_date(const LocalDateTime& t)
{
    return format_with(t, "%m/%d/%Y %H:%M:%S");
}

std::string format_iso_timestamp(const LocalDateTime& t)
{
    std::string text = format_with(t, "%Y-%m-%dT%H:%M:%S");
    if (t.microsecond != 0) {
        std::array<char, 7> fraction{};
        int rest = t.microsecond;
        // Fills indexes 5 down to 0 from the last digit, keeping leading zeros: 1500 becomes
        // "001500".
        for (std::size_t i = fraction.size() - 1; i-- > 0;) {
            fraction[i] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        }
        text += '.';
        text.append(fraction.data(), 6);
    }
    return text;
}

std::optional<LocalDateTime> parse_iso_timestamp(const std::string& text)
{
    // YYYY-MM-DDTHH:MM:SS, optionally followed by .ffffff
    constexpr std::size_t base_length = 19;
    constexpr std::size_t fraction_length = 7;
    // Just 19 or 26 characters pass, which keeps the fixed positions read below inside the text.
    if (text.size() != base_length && text.size() != base_length + fraction_length) {
        return std::nullopt;
    }
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // The month's range comes before days_in_month, which relies on it. Hour, minute and second
    // need no lower bound, as digits takes no sign.
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    LocalDateTime t{*year, *month, *day, *hour, *minute, *second, 0};
    if (text.size() > base_length) {
        const auto micro = digits(text, base_length + 1, 6);
        // The writer leaves out a zero fraction, so ".000000" is not its form.
        if (text[base_length] != '.' || !micro || *micro == 0) {
            return std::nullopt;
        }
        t.microsecond = *micro;
    }
    return t;
}

} // namespace vireloup
