#include "daw/binary_text.hpp"

#include <gtest/gtest.h>

namespace vireloup {
namespace {

TEST(BinaryText, NarrowTextIsUtf8OrElseWindows1252)
{
    const struct {
        std::string_view bytes;
        const char* text;
    } cases[] = {
        {"Plain", "Plain"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},                           // UTF-8 already: kept
        {"Caf\xe9", "Caf\xc3\xa9"},                               // Latin-1 range
        {"\x80 \x99 \x9f", "\xe2\x82\xac \xe2\x84\xa2 \xc5\xb8"}, // 0x80-0x9F: the code page's own
        {"x\x81y", "x\xef\xbf\xbdy"},                             // unassigned: U+FFFD
        {std::string_view("ab\0cd", 5), "ab"},                    // ends at the first NUL
    };
    for (const auto& c : cases) {
        EXPECT_EQ(narrow_text(c.bytes), c.text) << c.text;
    }
}

} // namespace
} // namespace vireloup
