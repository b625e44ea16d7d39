#include "in_memory_pieces.hpp"
#include "project/clean_project_text.hpp"
#include "project/find_plugin_names.hpp"
#include "project/fx_references.hpp"
#include "project/project_pieces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Text read in pieces gives what the whole text gives, whatever the pieces'
// size and wherever they end; a start that needs the text after its piece
// keeps the reading linear.

namespace vireloup {
namespace {

using namespace std::string_literals;

std::string cleaned(std::string bytes)
{
    clean_project_text(bytes);
    return bytes;
}

TEST(ProjectPieces, CleanedTextIsTheWholeTextsWhereverPiecesEnd)
{
    const std::vector<std::string> inputs = {
        "",
        "a\r\nb\rc\n\r\r\n\n",
        "\r\xFF\n one break across a dropped byte",
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9 every length, then cut short: \xE2\x82 \xF0\x9F\x8E",
        "\xF0\xC3\xA9 a lead byte before another, \xED\xA0\x80 a surrogate, \xC0\xAF overlong",
        "ends inside a character \xF0\x9F\x8E",
        "ends with a CR\r",
        std::string(40, '\r') + std::string(40, '\n') + "\xEF\xBB\xBF" + std::string(3, '\0'),
    };
    // Takers that take everything, all but the last three bytes, or nothing
    // until the end: the text given again must come back unchanged.
    const std::vector<ProjectPieceTaker> takers = {
        [](std::string_view text, bool) { return text.size(); },
        [](std::string_view text, bool) { return text.size() > 3 ? text.size() - 3 : 0; },
        [](std::string_view text, bool at_end) { return at_end ? text.size() : 0; },
    };
    for (const std::string& input : inputs) {
        for (std::size_t piece = 1; piece <= 9; ++piece) {
            for (std::size_t t = 0; t < takers.size(); ++t) {
                const auto given = read_in_pieces(input, piece, takers[t]);
                ASSERT_TRUE(given.has_value());
                EXPECT_EQ(given->text, cleaned(input)) << "piece " << piece << ", taker " << t;
            }
        }
    }
}

// The names found, and how many bytes were given to find them.
PluginNameSet names_in_pieces(const std::string& bytes, std::size_t piece, bool sized = false,
                              std::size_t* bytes_given = nullptr)
{
    PluginNameSet names;
    const auto given = read_in_pieces(
        bytes, piece,
        [&names](std::string_view text, bool at_end) {
            return find_plugin_names_in_piece(text, at_end, names);
        },
        sized);
    EXPECT_TRUE(given.has_value());
    if (given && bytes_given != nullptr) {
        *bytes_given = given->bytes;
    }
    return names;
}

std::vector<FxReference> records_in_pieces(const std::string& bytes, std::size_t piece)
{
    std::vector<FxReference> records;
    FxReferencePieces reader([&records](FxReference& reference) { records.push_back(std::move(reference)); });
    const auto given = read_in_pieces(
        bytes, piece, [&reader](std::string_view text, bool at_end) { return reader.take(text, at_end); });
    EXPECT_TRUE(given.has_value());
    return records;
}

std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string with_crlf(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return out;
}

TEST(ProjectPieces, NamesAndRecordsAreTheWholeTextsWhereverPiecesEnd)
{
    std::vector<std::string> inputs = {
        // a description whose group closes beyond it, and one that never closes
        "<VST \"VST: A (x\" y) \" z)\"\n<VST \"VST: B (x\" y)\" z\n<VST \"VST: C (never\n",
        // the tag, its white space and the long s up to the end of the text
        "<VST \"VST: Whole\"\n<V\xC5\xBFT3 \xE2\x80\x80\"VST3: Long s\"\n<VST",
        // a byte-order mark, a BYPASS line far above its instance, one
        // stopped by a closing line, and an instance on the last line
        "\xEF\xBB\xBF<VST \"VST: First\" a.dll 0 \"\" 1<2>\nBYPASS 1 1 0\n" + std::string(50, '\n') +
            "  <CLAP \"CLAP: Second (V)\" org.v.second \"\"\nBYPASS 0 1\n>\n<JS \"a/b\" \"\"\n<AU \"AU: C "
            "(V)\" \"V: C\"",
        // a byte-order mark that does not start the file opens no block
        "x\n\xEF\xBB\xBF<VST \"VST: Not a block\"\n",
    };
    const std::filesystem::path fixtures = std::filesystem::path(VIRELOUP_TEST_DATA_DIR) / "projects";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        if (entry.path().extension() != ".md") {
            inputs.push_back(file_bytes(entry.path()));
            inputs.push_back(with_crlf(inputs.back()));
        }
    }
    ASSERT_GT(inputs.size(), 10U);
    for (const std::string& input : inputs) {
        const std::string text = cleaned(input);
        const PluginNameSet names = find_plugin_names(text);
        const std::vector<FxReference> records = find_fx_references(text);
        // Two pieces, the first ending between any two characters in turn
        // (in a large text, at some 600 places spread over it).
        const std::size_t step = std::max<std::size_t>(1, text.size() / 600);
        for (std::size_t cut = 0; cut <= text.size(); cut += step) {
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                ++cut;
            }
            PluginNameSet names_found;
            const std::size_t names_done =
                find_plugin_names_in_piece(std::string_view(text).substr(0, cut), false, names_found);
            find_plugin_names_in_piece(std::string_view(text).substr(names_done), true, names_found);
            EXPECT_EQ(names_found, names) << "cut at " << cut << ":\n" << text;

            std::vector<FxReference> records_found;
            FxReferencePieces reader([&](FxReference& reference) { records_found.push_back(reference); });
            const std::size_t records_done = reader.take(std::string_view(text).substr(0, cut), false);
            reader.take(std::string_view(text).substr(records_done), true);
            EXPECT_EQ(records_found, records) << "cut at " << cut << ":\n" << text;
        }
        for (const std::size_t piece : {1, 2, 3, 5, 8, 13, 40, 333, 4096}) {
            EXPECT_EQ(names_in_pieces(input, piece), names) << "piece " << piece << ":\n" << text;
            EXPECT_EQ(names_in_pieces(input, piece, true), names) << "piece " << piece << ", sized:\n"
                                                                  << text;
            EXPECT_EQ(records_in_pieces(input, piece), records) << "piece " << piece << ":\n" << text;
        }
    }
}

// A start whose outcome needs the text far after it is given again with
// more text each time, never more often than the text read doubles; pieces
// of an ordinary project stay near their size.
TEST(ProjectPieces, StartsThatNeedTheRestStayLinear)
{
    constexpr std::size_t piece = 4096;
    const std::size_t size = std::size_t{1} << 20;
    const std::vector<std::string> inputs = {
        "<VST \"" + std::string(size, 'x'),             // no closing quote
        "<VST \"VST: A (" + std::string(size, '"'),     // no ')' after the group's '('
        std::string(size, '<'),                         // every byte a start
        "<VST \"VST: " + std::string(size, '(') + "\"", // groups without end
        std::string(size, 'y') + "\n",                  // one long line of records' text
    };
    // A source of unknown size (a pipe) gives pieces that double; a file of
    // known size gives its rest at once, once a piece is asked for again.
    for (const std::string& input : inputs) {
        for (const bool sized : {false, true}) {
            const std::size_t bound = (sized ? 2 : 4) * input.size() + piece;
            std::size_t given = 0;
            EXPECT_EQ(names_in_pieces(input, piece, sized, &given), find_plugin_names(cleaned(input)));
            EXPECT_LE(given, bound) << input.substr(0, 12) << (sized ? ", sized" : "");

            FxReferencePieces reader([](FxReference&) {});
            const auto records = read_in_pieces(
                input, piece,
                [&reader](std::string_view text, bool at_end) { return reader.take(text, at_end); }, sized);
            ASSERT_TRUE(records.has_value());
            EXPECT_LE(records->bytes, bound) << input.substr(0, 12) << (sized ? ", sized" : "");
        }
    }

    std::string project;
    while (project.size() < size) {
        project += "  <VST \"VST3: Tide EQ 3 (Northfield Audio)\" \"Tide EQ 3.vst3\" 0 \"\" 1{ABCD}\n  "
                   "BYPASS 0 0 0\n";
    }
    const auto given = read_in_pieces(project, piece, [](std::string_view text, bool at_end) {
        PluginNameSet names;
        return find_plugin_names_in_piece(text, at_end, names);
    });
    ASSERT_TRUE(given.has_value());
    EXPECT_LE(given->largest, piece + 200);
}

TEST(ProjectPieces, AReadErrorEndsTheReading)
{
    int calls = 0;
    const auto source = [&calls](char* data, std::size_t size) -> std::expected<std::size_t, std::string> {
        if (++calls > 1) {
            return std::unexpected("Input/output error"s);
        }
        std::memset(data, 'a', size);
        return size;
    };
    std::size_t given = 0;
    const auto read = take_project_pieces(
        source,
        [&given](std::string_view text, bool) {
            given += text.size();
            return text.size();
        },
        16);
    EXPECT_EQ(read.error(), "Input/output error");
    EXPECT_EQ(given, 16U);
}

} // namespace
} // namespace vireloup
