/*
 * Reads the system's real-time clock once and breaks it into local calendar fields.
 */
#include "common/local_time.hpp"

#include <ctime>

namespace vireloup {

LocalDateTime SystemClock::now() const
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalDateTime t;
    // std::tm counts years from 1900 and months from 0: March 2025 arrives as 125 and 2.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.microsecond = static_cast<int>(now.tv_nsec / 1000);
    return t;
}

} // namespace vireloup
