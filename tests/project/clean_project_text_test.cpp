#include "project/extract_plugins.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace vireloup {
namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::string text;
};

std::string cleaned(std::string bytes)
{
    clean_project_text(bytes);
    return bytes;
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

std::string test_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (const char c : std::string(info.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

class CleanProjectText : public ::testing::TestWithParam<Case> {};

TEST_P(CleanProjectText, DecodesAndJoinsLineBreaks)
{
    EXPECT_EQ(cleaned(GetParam().bytes), GetParam().text) << GetParam().what;
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Bytes, CleanProjectText,
    ::testing::Values(
        Case{"empty", "", ""}, Case{"plain ASCII", "<VST \"VST: A\"", "<VST \"VST: A\""},
        Case{"NUL bytes are characters", "a\0b"s, "a\0b"s},
        Case{"well-formed of every length",
             "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
             "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        Case{"stray continuation bytes",
             "a\x80\xBF"
             "b",
             "ab"},
        Case{"C0, C1 and F5..FF never start a character",
             "\xC0\xAF\xC1\xBF\xF5\x80\xFF"
             "a",
             "a"},
        Case{"overlong three and four bytes",
             "\xE0\x80\xAF\xF0\x80\x80\xAF"
             "a",
             "a"},
        Case{"encoded surrogates",
             "\xED\xA0\x80\xED\xBF\xBF"
             "a\xED\x9F\xBF",
             "a\xED\x9F\xBF"},
        Case{"above U+10FFFF",
             "\xF4\x90\x80\x80"
             "a",
             "a"},
        Case{"truncated sequence keeps the next character", "\xE2\x80\xE2\x80\xA8", "\xE2\x80\xA8"},
        Case{"truncated four bytes before ASCII",
             "\xF0\x9F\x8E"
             "A",
             "A"},
        Case{"truncated at the very end", "ok\xF0\x9F\x8E", "ok"},
        Case{"invalid bytes inside a name",
             "Re\xFF"
             "a\xC3"
             "EQ",
             "ReaEQ"},
        Case{"only invalid bytes", "\xFF\xFE\x80\xC0", ""},
        Case{"byte-order mark stays", "\xEF\xBB\xBF<VST", "\xEF\xBB\xBF<VST"},
        Case{"CR LF", "a\r\nb\r\n", "a\nb\n"}, Case{"lone CR", "a\rb\r", "a\nb\n"},
        Case{"CR CR LF is two breaks", "a\r\r\nb", "a\n\nb"}, Case{"LF CR is two breaks", "a\n\rb", "a\n\nb"},
        Case{"CR, an invalid byte, LF is one break", "a\r\xFF\nb", "a\nb"},
        Case{"CR, a valid character, LF stays apart", "a\r\xC2\x85\nb", "a\n\xC2\x85\nb"},
        Case{"U+0085, U+2028, U+2029 are no breaks", "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9",
             "\xC2\x85\xE2\x80\xA8\xE2\x80\xA9"},
        Case{"CR at the end of a long plain run", std::string(37, 'x') + "\r\n" + std::string(40, 'y') + "\r",
             std::string(37, 'x') + "\n" + std::string(40, 'y') + "\n"},
        Case{"invalid byte after a long plain run", std::string(33, 'x') + "\x80" + std::string(31, 'y'),
             std::string(33, 'x') + std::string(31, 'y')}),
    test_name);

// Once more than sixteen bytes have been dropped, text moves left by whole
// blocks; lines of every length mod 16 check that nothing unread is lost.
TEST(CleanProjectTextRuns, ManyLinesWithCrLf)
{
    std::string bytes;
    std::string expected;
    for (std::size_t line = 0; line < 100; ++line) {
        const std::string text(line % 37, static_cast<char>('a' + line % 26));
        bytes += text + (line % 3 == 0 ? "\xFF\r\n" : "\r\n");
        expected += text + "\n";
    }
    EXPECT_EQ(cleaned(bytes), expected);
}

// Every split point of the block-at-a-time path: a CR LF or an invalid byte at
// each offset of a run longer than two words, text moving left by one or more.
TEST(CleanProjectTextRuns, EveryOffsetOfBreaksAndInvalidBytes)
{
    for (std::size_t at = 0; at < 40; ++at) {
        for (const std::string& odd :
             {std::string("\r\n"), std::string("\r"), std::string("\xFF\xFE"), std::string("\xC3\xA9")}) {
            const std::string tail = "0123456789abcdefghijklmnopqrstuvwxyz\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ";
            const std::string bytes = std::string(at, '.') + odd + tail + odd;
            std::string expected_odd = odd;
            if (odd.starts_with('\r')) {
                expected_odd = "\n";
            } else if (odd == "\xFF\xFE") {
                expected_odd = "";
            }
            std::string expected_tail = tail;
            expected_tail.replace(expected_tail.find('\r'), 2, "\n");
            EXPECT_EQ(cleaned(bytes), std::string(at, '.') + expected_odd + expected_tail + expected_odd)
                << "offset " << at;
        }
    }
}

} // namespace
} // namespace vireloup
