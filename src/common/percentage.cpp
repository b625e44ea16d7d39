#include "common/percentage.hpp"

#include <array>
#include <charconv>

namespace vireloup {

std::string format_percentage(std::size_t unused, std::size_t installed)
{
    const double value = static_cast<double>(unused) / static_cast<double>(installed) * 100.0;
    // std::to_chars rounds the double's exact binary value; exact ties go to even.
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    return {buffer.data(), result.ptr};
}

} // namespace vireloup
