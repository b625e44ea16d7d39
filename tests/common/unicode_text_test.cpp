#include "common/unicode_text.hpp"

#include <gtest/gtest.h>

namespace vireloup {
namespace {

TEST(UnicodeText, FullLowerCaseMapping)
{
    const struct {
        const char* input;
        const char* lowered;
    } cases[] = {
        {"", ""},
        {"ReaEQ 2 (x64)", "reaeq 2 (x64)"},
        {"\u0130stanbul", "i\u0307stanbul"}, // one character becomes two
        {"\u212A", "k"},                     // Kelvin sign
        {"\u0391\u03A3", "\u03B1\u03C2"},    // final sigma
        {"\u03A3\u0391", "\u03C3\u03B1"},    // sigma not at the end
        {"CAF\u00C9", "caf\u00E9"},
        {"stra\u00DFe", "stra\u00DFe"},                           // no capital to lower
        {"\uFF26\uFF55\uFF4C\uFF4C", "\uFF46\uFF55\uFF4C\uFF4C"}, // full-width letters
        {"\u0421\u0438\u043D\u0442\u0435\u0437", "\u0441\u0438\u043D\u0442\u0435\u0437"},
        {"A\xFF"
         "B",
         "a\uFFFD"
         "b"},              // ill-formed byte
        {"\xC3", "\uFFFD"}, // truncated sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_lower_full(c.input), c.lowered) << c.input;
    }
}

TEST(UnicodeText, KeepsEmbeddedNulAndAsciiControls)
{
    const std::string text("A\0B\tC", 5);
    EXPECT_EQ(to_lower_full(text), std::string("a\0b\tc", 5));
}

} // namespace
} // namespace vireloup
