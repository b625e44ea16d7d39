#include "common/utf8_text.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vireloup {
namespace {

using namespace std::string_literals;

// What a reader of the JSON outputs does: each U+0000 and the two digits
// after it back into that byte.
std::string path_bytes(const std::string& text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

TEST(Utf8Text, PathsThatAreNotUtf8AreEscapedApartAndRecoverable)
{
    const struct {
        std::string path;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"/music/Caf\u00E9 \U0001F3B9/a\\b.rpp", "/music/Caf\u00E9 \U0001F3B9/a\\b.rpp"}, // as it is
        {"a\xFF.rpp", "a\0FF.rpp"s},
        {"a\xFE.rpp", "a\0FE.rpp"s},
        {"zo\xEB.rpp", "zo\0EB.rpp"s},     // Latin-1
        {"\xC0\xAF", "\0C0\0AF"s},         // overlong '/'
        {"\xED\xA0\x80", "\0ED\0A0\080"s}, // a surrogate
        {"x\xE2\x82", "x\0E2\082"s},       // cut short at the end
        {"\xE2\x82"
         "A\xE2\x82\xAC",
         "\0E2\082A\u20AC"s}, // cut short, then whole
        {"\x80\x80\x80", "\080\080\080"s},
    };
    for (const auto& c : cases) {
        const std::string escaped = escaped_path(c.path);
        EXPECT_EQ(escaped, c.escaped) << c.path;
        EXPECT_EQ(path_bytes(escaped), c.path) << c.path;
        // JSON text that any parser takes, with the same text back.
        const std::string json = nlohmann::json(escaped).dump();
        EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), escaped) << c.path;
    }
    // Every byte value, alone and after a lead byte: distinct and recovered.
    std::set<std::string> seen;
    for (int b = 0; b < 256; ++b) {
        for (const std::string& path : {"a"s + static_cast<char>(b), "\xE2"s + static_cast<char>(b)}) {
            if (path.find('\0') != std::string::npos) {
                continue;
            }
            EXPECT_TRUE(seen.insert(escaped_path(path)).second) << b;
            EXPECT_EQ(path_bytes(escaped_path(path)), path) << b;
        }
    }
}

TEST(Utf8Text, IllFormedBytesBecomeReplacementCharacters)
{
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"Caf\u00E9", "Caf\u00E9"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"zo\xEB.rpp", "zo\uFFFD.rpp"},
        {"x\xE2\x82", "x\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(well_formed_utf8(c.bytes), c.text) << c.bytes;
    }
}

} // namespace
} // namespace vireloup
