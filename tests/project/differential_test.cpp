#include "in_memory_pieces.hpp"
#include "project/extract_plugins.hpp"
#include "reference/reference_engine.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The matcher against PCRE2 running the backtracking pattern, and the
// cleaning against ICU, on texts built from the pattern's own pieces.

namespace vireloup {
namespace {

std::string escaped(std::string_view bytes)
{
    std::ostringstream out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '\\') {
            out << c;
        } else {
            static constexpr char digits[] = "0123456789abcdef";
            out << "\\x" << digits[b >> 4] << digits[b & 15];
        }
    }
    return out.str();
}

// Pieces of text, each drawn with the same chance; structured fragments and
// single characters mix so that near-matches of every kind come up.
const std::vector<std::string>& pieces()
{
    static const std::vector<std::string> all = {
        // the tag, in every case and with the long s
        "<", "<", "<", "V", "v", "S", "s", "\xC5\xBF", "T", "t", "2", "3", "i", "<VST", "<vst", "<V\xC5\xBFT",
        "<VST2", "<VST3", "<VSTi", "<VST23",
        // every white-space character of the set, and near misses
        " ", " ", "\t", "\n", "\r", "\r\n", "\v", "\f", "\x1C", "\x1F", "\xC2\x85", "\xC2\xA0",
        "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
        "\xE2\x81\x9F", "\xE3\x80\x80", "\xE2\x80\x8B", "\xE1\xA0\x8E", "\xEF\xBB\xBF",
        // the pattern's punctuation
        "\"", "\"", "\"", ":", ":", ":", "(", "(", ")", ")", "\" ", ": ", " (", ") ", "()", "(x)", "\"\"",
        // letters, digits and other text
        "a", "B", "z", "0", "-", ">", std::string(1, '\0'), "\xC3\xA9", "\xE2\x84\xAA", "\xF0\x9F\x8E\xB9",
        "Name", "Tide EQ 3",
        // ill-formed UTF-8
        "\xFF", "\x80", "\xC3", "\xE2\x80", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "\xF0\x9F\x8E",
        // structured fragments
        "<VST \"VST3: Name (Vendor)\" file.vst3 0 \"\"",
        "<VST \"VST: ReaEQ (Cockos)\" reaeq.dll 0 \"\" 1919<56>", "<VST \"", "<VST2\t\"", "<vst3\n\"",
        "VST: ", "VSTi: ", " (V)\"", "(Vendor)\"", " (2->4ch)", "\" ", "\nBar (V)\"",
        "<VST \"VST: (Vendor)\"", "<VST \"VST: A (x:y)\""};
    return all;
}

std::string random_text(std::mt19937_64& random)
{
    const auto& all = pieces();
    std::uniform_int_distribution<std::size_t> count(0, 40);
    // One more choice than there are pieces: a few random bytes, mostly
    // above 0x7F, for every other way UTF-8 can break.
    std::uniform_int_distribution<std::size_t> pick(0, all.size());
    std::uniform_int_distribution<int> byte(0x70, 0xFF);
    std::uniform_int_distribution<int> run(1, 4);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) {
        const std::size_t choice = pick(random);
        if (choice < all.size()) {
            text += all[choice];
            continue;
        }
        for (int i = run(random); i > 0; --i) {
            text += static_cast<char>(byte(random));
        }
    }
    return text;
}

// Checks one raw input; returns false when PCRE2 gave no definite answer.
bool agrees(const std::string& bytes)
{
    std::string text = bytes;
    clean_project_text(text);
    EXPECT_EQ(text, reference::clean(bytes)) << "bytes: " << escaped(bytes);
    const auto expected = reference::plugin_names(text);
    if (!expected) {
        return false;
    }
    EXPECT_EQ(find_plugin_names(text), *expected) << "text: " << escaped(text);
    // Read in pieces, wherever they end.
    for (const std::size_t piece : {1, 4, 9}) {
        PluginNameSet names;
        const auto given = read_in_pieces(bytes, piece, [&names](std::string_view part, bool at_end) {
            return find_plugin_names_in_piece(part, at_end, names);
        });
        EXPECT_EQ(given.value().text, text) << "piece " << piece << ", bytes: " << escaped(bytes);
        EXPECT_EQ(names, *expected) << "piece " << piece << ", text: " << escaped(text);
    }
    return !::testing::Test::HasFailure();
}

TEST(Differential, GeneratedTextsGiveThePatternsNames)
{
    constexpr int texts = 60'000;
    std::mt19937_64 random(20250307);
    int compared = 0;
    for (int i = 0; i < texts && !::testing::Test::HasFailure(); ++i) {
        compared += agrees(random_text(random)) ? 1 : 0;
    }
    // Nearly every short text gets a definite answer from PCRE2.
    EXPECT_GT(compared, texts * 9 / 10);
}

// Longer texts where many descriptions meet, for the interplay of starts.
TEST(Differential, LongGeneratedTexts)
{
    std::mt19937_64 random(777);
    for (int i = 0; i < 300 && !::testing::Test::HasFailure(); ++i) {
        std::string text;
        for (int part = 0; part < 60; ++part) {
            text += random_text(random);
        }
        agrees(text);
    }
}

TEST(Differential, RealProjects)
{
    for (const char* name :
         {"vst-and-vsti.rpp", "mixing-template.rpp", "master-template.rpp", "vst3-chain.rpp"}) {
        std::ifstream file(std::string(VIRELOUP_TEST_DATA_DIR) + "/projects/" + name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(agrees(bytes)) << name;
    }
}

} // namespace
} // namespace vireloup
