// Every project, track template and FX chain of the shared real-world data
// (beside the repository, when it is there): read without error, and one
// record per opening line of each instance tag, naming that line.

#include "project/clean_project_text.hpp"
#include "project/extract_plugins.hpp"
#include "project/find_plugin_names.hpp"
#include "project/fx_references.hpp"
#include "project/read_fx_references.hpp"
#include "project/read_project_file.hpp"

#include "in_memory_pieces.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> shared_files()
{
    const fs::path shared = VIRELOUP_SHARED_DIR;
    std::vector<fs::path> folders = {shared / "corpus" / "rpp"};
    std::error_code error;
    for (const auto& library : fs::directory_iterator(shared / "realworld" / "libraries", error)) {
        folders.push_back(library.path() / "projects");
        folders.push_back(library.path() / "templates");
    }
    std::vector<fs::path> files;
    for (const auto& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

// Lines that start, after spaces and tabs, with "<TAG" and then white space
// or their end; counted on the decoded text.
std::map<std::string, std::size_t> opening_lines(std::string_view text)
{
    static constexpr std::array<std::string_view, 7> tags = {"VST", "CLAP", "AU",          "LV2",
                                                             "DX",  "JS",   "VIDEO_EFFECT"};
    std::map<std::string, std::size_t> counts;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
        }
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        for (const std::string_view tag : tags) {
            if (line.starts_with('<') && line.substr(1).starts_with(tag) &&
                (line.size() == tag.size() + 1 || line[tag.size() + 1] == ' ' ||
                 line[tag.size() + 1] == '\t')) {
                ++counts[std::string(tag)];
            }
        }
    }
    return counts;
}

TEST(FxReferencesOnSharedData, EveryOpeningLineIsRead)
{
    if (!fs::is_directory(VIRELOUP_SHARED_DIR)) {
        GTEST_SKIP() << "no shared data beside the repository";
    }
    const auto files = shared_files();
    ASSERT_GT(files.size(), 100U);
    std::size_t vst_records = 0;
    std::size_t vst_lines = 0;
    for (const auto& file : files) {
        const auto found = read_fx_references(file.string());
        ASSERT_TRUE(found.has_value()) << file << ": " << found.error();
        auto text = read_project_file(file.string());
        ASSERT_TRUE(text.has_value()) << file;
        clean_project_text(*text);

        std::vector<std::string_view> lines;
        for (std::string_view rest = *text; !rest.empty();) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            lines.push_back(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        std::map<std::string, std::size_t> records;
        for (const auto& reference : *found) {
            ++records[reference.tag];
            ASSERT_LE(reference.line, lines.size()) << file;
            const std::string_view line = lines[reference.line - 1];
            EXPECT_TRUE(
                line.substr(line.find_first_not_of(" \t\xEF\xBB\xBF")).starts_with("<" + reference.tag + " "))
                << file << ':' << reference.line;
            if (reference.tag == "VST") {
                // Every real VST line names its plug-in and its file.
                EXPECT_TRUE(reference.name && reference.file_name) << file << ':' << reference.line;
            }
        }
        EXPECT_EQ(records, opening_lines(*text)) << file;
        vst_records += records["VST"];
        vst_lines += opening_lines(*text)["VST"];
    }
    EXPECT_EQ(vst_records, vst_lines);
    EXPECT_GT(vst_records, 900U);
}

// The window's one read per project gives what the two separate reads give.
TEST(FxReferencesOnSharedData, NamesAndReferencesFromOneReadEqualTheSeparateReads)
{
    if (!fs::is_directory(VIRELOUP_SHARED_DIR)) {
        GTEST_SKIP() << "no shared data beside the repository";
    }
    for (const auto& file : shared_files()) {
        const auto both = read_names_and_references(file.string());
        ASSERT_TRUE(both.has_value()) << file << ": " << both.error();
        EXPECT_EQ(both->names, extract_plugins(file.string()).value()) << file;
        EXPECT_EQ(both->references, read_fx_references(file.string()).value()) << file;
    }
    EXPECT_EQ(read_names_and_references("/nonexistent/song.rpp").error(), "No such file or directory");
}

// Read in small pieces, the real files give what their whole text gives.
TEST(FxReferencesOnSharedData, PiecesGiveWhatTheWholeTextGives)
{
    if (!fs::is_directory(VIRELOUP_SHARED_DIR)) {
        GTEST_SKIP() << "no shared data beside the repository";
    }
    for (const auto& file : shared_files()) {
        const auto bytes = read_project_file(file.string());
        ASSERT_TRUE(bytes.has_value()) << file;
        std::string text = *bytes;
        clean_project_text(text);
        const PluginNameSet names = find_plugin_names(text);
        const std::vector<FxReference> records = find_fx_references(text);
        for (const std::size_t piece : {61, 4099}) {
            PluginNameSet names_found;
            std::vector<FxReference> records_found;
            FxReferencePieces reader([&](FxReference& reference) { records_found.push_back(reference); });
            std::size_t names_ahead = 0;
            std::size_t records_ahead = 0;
            const auto given = read_in_pieces(*bytes, piece, [&](std::string_view part, bool at_end) {
                names_ahead += find_plugin_names_in_piece(part.substr(names_ahead), at_end, names_found);
                records_ahead += reader.take(part.substr(records_ahead), at_end);
                const std::size_t done = std::min(names_ahead, records_ahead);
                names_ahead -= done;
                records_ahead -= done;
                return done;
            });
            EXPECT_EQ(given.value().text, text) << file;
            EXPECT_EQ(names_found, names) << file << ", piece " << piece;
            EXPECT_EQ(records_found, records) << file << ", piece " << piece;
        }
    }
}

} // namespace
} // namespace vireloup
