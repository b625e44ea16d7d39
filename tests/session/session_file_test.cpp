#include "session/session_file.hpp"

#include "common/child_process.hpp"
#include "common/temp_dir.hpp"
#include "compare/fixed_clock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vireloup {
namespace {

using testing::FixedClock;
using ::testing::HasSubstr;
using testing::read_bytes;
using testing::run_in_child;
using testing::TempDir;
using testing::write_bytes;
using Kind = SessionReadError::Kind;

std::string data_path(const std::string& name)
{
    return std::string(VIRELOUP_TEST_DATA_DIR) + "/session/" + name;
}

const std::vector<std::string> projects{
    "/home/zo\u00EB/Projets/Chanson \"live\".rpp",
    "C:\\Users\\Ana\\Music\\\u97F3\u697D.RPP",
    "/srv/empty.rpp",
};

// Analysed in another order than listed: the file keeps the analysis order.
AnalyzedPlugins analysis()
{
    AnalyzedPlugins analyzed;
    analyzed.insert_or_assign(projects[1], {"\u0421\u0438\u043D\u0442\u0435\u0437", "Tide EQ 3", "ReaEQ",
                                            "Caf\u00E9 \"Delay\"", "Back\\slash\tTab"});
    analyzed.insert_or_assign(projects[0], {"ReaComp", "Lumen x64"});
    analyzed.insert_or_assign(projects[2], {});
    return analyzed;
}

SessionData full_session()
{
    return make_session_data(2, projects, {"C:\\Program Files\\VST3", "/home/zo\u00EB/.vst3"}, analysis(),
                             FixedClock{}.now());
}

TEST(SessionWrite, MatchesTheGoldenFilesByteForByte)
{
    const struct {
        const char* golden;
        SessionData data;
        LineEnding ending;
    } cases[] = {
        {"golden.vrl", full_session(), LineEnding::Lf},
        {"golden_crlf.vrl", full_session(), LineEnding::CrLf},
        {"golden_before_analysis.vrl", make_session_data(1, {"/a.rpp"}, {}, {}, {2025, 3, 7, 14, 5, 9, 0}),
         LineEnding::Lf},
        {"golden_match_files.vrl",
         make_session_data(2, {"/a.rpp"}, {"/vst"}, {}, {2025, 3, 7, 14, 5, 9, 0}, /*match_by_files=*/true),
         LineEnding::Lf},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        ASSERT_TRUE(write_session_file(dir / c.golden, c.data, c.ending).has_value());
        EXPECT_EQ(read_bytes(dir / c.golden), read_bytes(data_path(c.golden)));
    }
}

TEST(SessionWrite, RoundTripGivesBackWhatWasSaved)
{
    TempDir dir;
    for (const LineEnding ending : {LineEnding::Lf, LineEnding::CrLf}) {
        const SessionData saved = full_session();
        ASSERT_TRUE(write_session_file(dir / "s.vrl", saved, ending).has_value());
        const auto loaded = read_session_file(dir / "s.vrl");
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, saved);
        std::vector<std::string> order;
        for (const auto& [project, names] : *loaded->analyzed_plugins) {
            order.push_back(project);
        }
        EXPECT_EQ(order, (std::vector<std::string>{projects[1], projects[0], projects[2]}));
    }
}

TEST(SessionWrite, FailedSaveKeepsTheEarlierSession)
{
    TempDir dir;
    const std::string path = dir / "work.vrl";
    const std::string earlier = read_bytes(data_path("golden_before_analysis.vrl"));
    write_bytes(path, earlier);
    // The child may not write files larger than 100 bytes: the write itself fails.
    const int status = run_in_child([&path] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto written = write_session_file(path, full_session(), LineEnding::Lf);
        return !written && written.error().find("File too large") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(path), earlier);
    EXPECT_EQ(dir.names(), std::set<std::string>{"work.vrl"});
}

TEST(SessionWrite, UnwritablePathGivesTheSystemsDescription)
{
    TempDir dir;
    const auto written = write_session_file(dir / "missing/s.vrl", full_session());
    ASSERT_FALSE(written.has_value());
    EXPECT_THAT(written.error(), HasSubstr("No such file or directory"));
}

// A session is JSON text: a path that is not UTF-8 cannot be stored in it
// without losing the file it names, so the save is refused and says which.
TEST(SessionWrite, RefusesPathsThatAreNotUtf8)
{
    const std::string latin1 = "/home/zo\xEB/song.rpp";
    const std::string cut = "/plug-ins/\xE9\x9F"; // a sequence cut short
    AnalyzedPlugins analyzed_latin1;
    analyzed_latin1.insert_or_assign(latin1, {"ReaEQ"});
    const struct {
        const char* where;
        SessionData data;
        std::string path;
    } cases[] = {
        {"project list", make_session_data(1, {"/a.rpp", latin1}, {}, {}, FixedClock{}.now()), latin1},
        {"folder list", make_session_data(2, {"/a.rpp"}, {"/vst", cut}, {}, FixedClock{}.now()), cut},
        {"analysis results", make_session_data(2, {}, {}, analyzed_latin1, FixedClock{}.now()), latin1},
    };
    TempDir dir;
    const std::string earlier = read_bytes(data_path("golden_before_analysis.vrl"));
    write_bytes(dir / "s.vrl", earlier);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto written = write_session_file(dir / "s.vrl", c.data);
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(),
                  "The path " + c.path + " is not valid UTF-8 text, which a session file cannot hold");
        EXPECT_EQ(read_bytes(dir / "s.vrl"), earlier);
    }
}

TEST(SessionRead, GoldenFilesLoadAlikeWithEitherLineEnding)
{
    const auto lf = read_session_file(data_path("golden.vrl"));
    const auto crlf = read_session_file(data_path("golden_crlf.vrl"));
    ASSERT_TRUE(lf.has_value());
    ASSERT_TRUE(crlf.has_value());
    EXPECT_EQ(*lf, full_session());
    EXPECT_EQ(*crlf, *lf);
}

TEST(SessionRead, FileWithOnlyVersionAndTimestamp)
{
    const auto loaded = read_session_file(data_path("only_version_and_timestamp.vrl"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->version, "1.0");
    EXPECT_EQ(loaded->timestamp, "2025-03-07T14:05:09");
    EXPECT_EQ(loaded->step, std::nullopt);
    EXPECT_EQ(loaded->rpp_files, std::nullopt);
    EXPECT_EQ(loaded->plugin_folders, std::nullopt);
    EXPECT_EQ(loaded->analyzed_plugins, std::nullopt);
}

TEST(SessionRead, RefusesBrokenFiles)
{
    const struct {
        const char* file;
        Kind kind;
        const char* description; // part of it, for files that cannot be loaded
    } cases[] = {
        {"top_level_array.vrl", Kind::CannotLoad, "JSON object"},
        {"top_level_string.vrl", Kind::CannotLoad, "JSON object"},
        {"empty.vrl", Kind::CannotLoad, "parse error"},
        {"only_spaces.vrl", Kind::CannotLoad, "parse error"},
        {"invalid_utf8_in_string.vrl", Kind::CannotLoad, "not valid UTF-8 (byte 34)"},
        {"invalid_utf8_outside_string.vrl", Kind::CannotLoad, "not valid UTF-8 (byte 18)"},
        {"encoded_surrogate.vrl", Kind::CannotLoad, "not valid UTF-8"},
        {"escaped_lone_surrogate.vrl", Kind::CannotLoad, "surrogate"},
        {"byte_order_mark.vrl", Kind::CannotLoad, "byte-order mark"},
        {"trailing_comma.vrl", Kind::CannotLoad, "parse error at line 1, column 19"},
        {"truncated.vrl", Kind::CannotLoad, "parse error"},
        {"two_texts.vrl", Kind::CannotLoad, "parse error"},
        {"version_number.vrl", Kind::IncompatibleVersion, ""},
        {"version_1_00.vrl", Kind::IncompatibleVersion, ""},
        {"version_absent.vrl", Kind::IncompatibleVersion, ""},
        {"version_null.vrl", Kind::IncompatibleVersion, ""},
        {"version_padded.vrl", Kind::IncompatibleVersion, ""},
        {"version_wrong_and_bad_step.vrl", Kind::IncompatibleVersion, ""},
        {"version_last_duplicate_wrong.vrl", Kind::IncompatibleVersion, ""},
        {"timestamp_number.vrl", Kind::CannotLoad, "\"timestamp\" is not a string"},
        {"timestamp_null.vrl", Kind::CannotLoad, "\"timestamp\" is not a string"},
        {"step_string.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"step_fraction.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"step_above_int.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"step_below_int.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"step_huge.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"step_boolean.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"step_array.vrl", Kind::CannotLoad, "\"step\" is not a whole number"},
        {"rpp_files_string.vrl", Kind::CannotLoad, "\"rpp_files\" is not an array of strings"},
        {"rpp_files_mixed.vrl", Kind::CannotLoad, "\"rpp_files\" is not an array of strings"},
        {"plugin_folders_object.vrl", Kind::CannotLoad, "\"plugin_folders\" is not an array of strings"},
        {"plugin_folders_null_element.vrl", Kind::CannotLoad,
         "\"plugin_folders\" is not an array of strings"},
        {"analyzed_array.vrl", Kind::CannotLoad,
         "\"analyzed_plugins\" is not an object of arrays of strings"},
        {"analyzed_value_string.vrl", Kind::CannotLoad, "\"analyzed_plugins\" is not an object"},
        {"analyzed_nested_array.vrl", Kind::CannotLoad, "\"analyzed_plugins\" is not an object"},
        {"match_boolean.vrl", Kind::CannotLoad, "\"match\" is not a string"},
        {"no_such_file.vrl", Kind::CannotLoad, "refused/no_such_file.vrl: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto loaded = read_session_file(data_path(std::string("refused/") + c.file));
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error().kind, c.kind);
        EXPECT_THAT(loaded.error().description, HasSubstr(c.description));
        EXPECT_THAT(loaded.error().description, ::testing::Not(HasSubstr("[json.exception")));
    }
}

TEST(SessionRead, FolderIsRefused)
{
    const auto loaded = read_session_file(data_path("refused"));
    ASSERT_FALSE(loaded.has_value());
    EXPECT_EQ(loaded.error().kind, Kind::CannotLoad);
    EXPECT_THAT(loaded.error().description, HasSubstr("Is a directory"));
}

// Loading reads on the window's thread: a device that never ends or a pipe
// that nobody writes must not make it wait or grow without end.
TEST(SessionRead, RefusesWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string fifo = dir / "pipe.vrl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/null"), fifo}) {
        SCOPED_TRACE(path);
        // In a child, so that a reader that waits or grows fails the test
        // instead of hanging the runner or exhausting the machine's memory.
        const int status = run_in_child([&path] {
            ::alarm(10);
#ifndef __SANITIZE_ADDRESS__
            const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            try {
                const auto loaded = read_session_file(path);
                return !loaded && loaded.error().kind == Kind::CannotLoad &&
                               loaded.error().description == path + ": Not a regular file"
                           ? 0
                           : 1;
            } catch (...) {
                return 2;
            }
        });
        EXPECT_EQ(status, 0);
    }
}

TEST(SessionRead, TakesMembersAsTheFileHoldsThem)
{
    const struct {
        const char* text;
        std::optional<int> step;
        std::optional<std::string> timestamp;
        std::optional<std::string> match = std::nullopt;
    } cases[] = {
        {R"({"version": "1.0", "step": 2, "match": "files"})", 2, std::nullopt, "files"},
        {R"({"version": "1.0", "step": 2, "match": "names"})", 2, std::nullopt, "names"},
        {R"({"version": "1.0", "step": 2.0})", 2, std::nullopt},
        {R"({"version": "1.0", "step": 7, "timestamp": "yesterday"})", 7, "yesterday"},
        {R"({"version": "1.0", "step": -2147483648})", -2147483648, std::nullopt},
        {R"({"version": "1.0", "step": 2147483647.0})", 2147483647, std::nullopt},
        {R"({"version": "1.0", "step": 1, "step": 2})", 2, std::nullopt},        // last one counts
        {R"({"version": "1.1", "version": "1.0", "step": 1})", 1, std::nullopt}, // here too
        {R"({"step": 1, "extra": {"deep": [null, true]}, "version": "1.0"})", 1, std::nullopt},
        {"{\r\n  \"version\": \"1.0\",\r\n  \"timestamp\": \"\"\r\n}", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto loaded = parse_session_text(c.text);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().description;
        EXPECT_EQ(loaded->step, c.step);
        EXPECT_EQ(loaded->timestamp, c.timestamp);
        EXPECT_EQ(loaded->match, c.match);
    }
}

std::vector<std::pair<std::string, PluginNameSet>> entries_of(const AnalyzedPlugins& analyzed)
{
    return {analyzed.begin(), analyzed.end()};
}

TEST(SessionRead, AnalysisResultsKeepFileOrderAndCollapseRepeatedNames)
{
    using Entries = std::vector<std::pair<std::string, PluginNameSet>>;
    const struct {
        const char* text;
        Entries entries;
    } cases[] = {
        {R"({"version": "1.0", "analyzed_plugins": {
            "/z.rpp": ["B", "A", "B"], "/a.rpp": [], "/m.rpp": ["x"], "/z.rpp": ["C"]}})",
         {{"/z.rpp", {"C"}}, {"/a.rpp", {}}, {"/m.rpp", {"x"}}}},
        // Of two top-level members the last counts, with its own order; keys of
        // other objects at the same depth do not mix in.
        {R"({"analyzed_plugins": {"/first.rpp": []}, "extra": {"/x.rpp": [], "/a.rpp": []},
            "version": "1.0", "analyzed_plugins": {"/b.rpp": ["B"], "/a.rpp": ["A"]},
            "more": [{"/c.rpp": []}], "other": {"analyzed_plugins": {"/d.rpp": []}}})",
         {{"/b.rpp", {"B"}}, {"/a.rpp", {"A"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto loaded = parse_session_text(c.text);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().description;
        ASSERT_TRUE(loaded->analyzed_plugins.has_value());
        EXPECT_EQ(entries_of(*loaded->analyzed_plugins), c.entries);
    }
}

TEST(SessionRead, DeeplyNestedUnknownMemberDoesNotBreakTheReader)
{
    const std::size_t depth = 100000;
    const std::string text =
        R"({"version": "1.0", "extra": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    EXPECT_TRUE(parse_session_text(text).has_value());
}

} // namespace
} // namespace vireloup
