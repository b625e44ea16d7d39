#pragma once

#include <cstddef>
#include <string>

namespace vireloup {

// unused / installed * 100 in double precision, in that order, written with
// one decimal, correctly rounded (exact ties to even). installed must be > 0.
// 1 of 16 -> "6.2", 23 of 80 -> "28.7". No percent sign.
std::string format_percentage(std::size_t unused, std::size_t installed);

} // namespace vireloup
