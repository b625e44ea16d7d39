/*
 * Checks the byte-level white-space functions against the code-point set, then the set's edges and
 * trimming. A local encoder supplies the UTF-8 text, so the comparison does not lean on the
 * library for its input.
 */
#include "common/white_space.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vireloup {
namespace {

// Picks the length by range and spreads the bits six at a time from the end: U+3000 gives E3 80
// 80. Callers must leave out surrogates, which have no valid UTF-8 form.
std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The byte-level tests agree with the code-point set for every character
// of the Basic Multilingual Plane and a few beyond, forwards and backwards.
TEST(WhiteSpace, ByteTestsAgreeWithTheSet)
{
    for (char32_t c = 0; c < 0x11000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::string text = "a" + utf8(c) + "b";
        // Without the two letters the length is that of the character itself: 5 - 2 = 3 for
        // U+3000. Zero stands for no white space.
        const std::size_t expected = is_white_space(c) ? text.size() - 2 : 0;
        ASSERT_EQ(white_space_length_at(text, 1), expected) << std::hex << static_cast<unsigned>(c);
        ASSERT_EQ(white_space_length_before(text, text.size() - 1), expected)
            << std::hex << static_cast<unsigned>(c);
    }
}

TEST(WhiteSpace, SetMembers)
{
    for (const char32_t c : {0x09, 0x0D, 0x1C, 0x1F, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                             0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Direct neighbours of the members, and invisible characters such as U+200B and U+FEFF that
    // are easily taken for spaces.
    for (const char32_t c :
         {0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x9F, 0x180E, 0x200B, 0x2027, 0x202A, 0x2060, 0xFEFF, 0x3001}) {
        EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
    }
}

TEST(WhiteSpace, Trim)
{
    EXPECT_EQ(trim_white_space(""), "");
    EXPECT_EQ(trim_white_space(" \t\n"), "");
    EXPECT_EQ(trim_white_space("\xE3\x80\x80 A  B\xC2\xA0\xE2\x80\xA9"), "A  B");
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \x8B escape.
    EXPECT_EQ(trim_white_space("\xE2\x80\x8B"
                               "A\xE2\x80\x8B"),
              "\xE2\x80\x8B"
              "A\xE2\x80\x8B");
    EXPECT_EQ(trim_white_space("\xC3\xA0"), "\xC3\xA0"); // U+00E0 ends in A0 but is no space
}

} // namespace
} // namespace vireloup
