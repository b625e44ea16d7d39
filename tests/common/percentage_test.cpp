#include "common/percentage.hpp"

#include <gtest/gtest.h>

namespace vireloup {
namespace {

struct PercentageCase {
    std::size_t unused;
    std::size_t installed;
    const char* text;
};

TEST(Percentage, OneDecimalRoundedFromTheExactDouble)
{
    const PercentageCase cases[] = {
        {2, 4, "50.0"},   {1, 3, "33.3"},   {2, 3, "66.7"},
        {1, 16, "6.2"},   // 6.25 exactly: tie to even
        {3, 16, "18.8"},  // 18.75 exactly: tie to even
        {23, 80, "28.7"}, // the double lies just below 28.75
        {25, 40, "62.5"}, {0, 5, "0.0"},    {5, 5, "100.0"},
        {1, 1000, "0.1"}, {1, 2000, "0.1"}, // 0.05 as a double is just above the tie
        {7, 7, "100.0"},  {1, 7, "14.3"},   {123456, 1000000, "12.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_percentage(c.unused, c.installed), c.text) << c.unused << " of " << c.installed;
    }
}

} // namespace
} // namespace vireloup
