#pragma once

#include <cstdint>
#include <string>

namespace vireloup {

// The calendar date (UTC) of a time in seconds since 1970, in ISO 8601:
// "2025-03-07". Times before 1970 give earlier dates.
std::string iso_date(std::int64_t seconds);

} // namespace vireloup
