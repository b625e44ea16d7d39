#include "common/utf8_validation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vireloup {
namespace {

TEST(Utf8Validation, FindsTheFirstByteOutsideWellFormedUtf8)
{
    const struct {
        std::string bytes;
        std::optional<std::size_t> first_invalid;
    } cases[] = {
        {"", std::nullopt},
        {"plain ASCII \x7F", std::nullopt},
        {"\xC2\x80 \xDF\xBF", std::nullopt},                                   // U+0080, U+07FF
        {"\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF", std::nullopt}, // around the surrogates
        {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", std::nullopt},                   // U+10000, U+10FFFF
        {"ab\x80", 2},                                                         // lone continuation byte
        {"\xC0\x80", 0},                                                       // overlong NUL
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},     // overlong three bytes
        {"x\xED\xA0\x80", 1},    // encoded surrogate
        {"\xF0\x8F\xBF\xBF", 0}, // overlong four bytes
        {"\xF4\x90\x80\x80", 0}, // above U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"ok\xE2\x82", 2}, // cut short at the end
        {"\xE2\x82x", 0},
        {"\xF0\x90\x80", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(first_invalid_utf8(c.bytes), c.first_invalid) << ::testing::PrintToString(c.bytes);
    }
}

} // namespace
} // namespace vireloup
