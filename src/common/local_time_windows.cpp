/*
 * Takes one precise system-time reading and splits it into local calendar fields and a microsecond
 * part.
 */
#include "common/local_time.hpp"

#include <ctime>
#include <windows.h>

namespace vireloup {

LocalDateTime SystemClock::now() const
{
    // Hundreds of nanoseconds since 1601-01-01 UTC.
    FILETIME file_time{};
    GetSystemTimePreciseAsFileTime(&file_time);
    const auto ticks =
        (static_cast<unsigned long long>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
    constexpr unsigned long long ticks_per_second = 10'000'000;
    constexpr unsigned long long unix_epoch = 116'444'736'000'000'000; // 1970-01-01 in ticks
    // Rebased to 1970 before dividing, since time_t counts seconds from there.
    const auto seconds = static_cast<std::time_t>((ticks - unix_epoch) / ticks_per_second);
    std::tm local{};
    localtime_s(&local, &seconds);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // The epoch offset is a whole number of seconds, so this remainder needs no rebasing;
    // 1'234'567 left-over ticks give 123456 microseconds.
    t.microsecond = static_cast<int>((ticks % ticks_per_second) / 10);
    return t;
}

} // namespace vireloup
