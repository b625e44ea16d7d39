#pragma once

#include <optional>
#include <string>

namespace vireloup {

// A local date and time without a zone, as the clock gives it.
struct LocalDateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;  // 0..23
    int minute = 0;
    int second = 0;
    int microsecond = 0; // 0..999999
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The source of the current local time; tests substitute a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual LocalDateTime now() const = 0;
};

// The machine's local clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] LocalDateTime now() const override;
};

// "%Y%m%d_%H%M%S", for default file names: 20250307_140509.
std::string format_file_stamp(const LocalDateTime& t);
// "%m/%d/%Y %H:%M:%S", for dates shown to people: 03/07/2025 14:05:09.
std::string format_display_date(const LocalDateTime& t);
// ISO 8601 extended form, with ".ffffff" only when the microseconds are not 0.
std::string format_iso_timestamp(const LocalDateTime& t);
// Reads back exactly what format_iso_timestamp writes; nothing else.
std::optional<LocalDateTime> parse_iso_timestamp(const std::string& text);

} // namespace vireloup
