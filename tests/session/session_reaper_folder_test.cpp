// The Reaper resource folder a files-mode session keeps: written only with
// the files mode and a folder, last, and read back; every other session's
// text stays as it was.
#include "session/session_data.hpp"
#include "session/session_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vireloup {
namespace {

using ::testing::EndsWith;

const LocalDateTime saved_at{2025, 3, 7, 14, 5, 9, 0};

SessionData session(bool match_by_files, const std::string& folder)
{
    AnalyzedPlugins analyzed;
    analyzed.insert_or_assign("/p/a.rpp", PluginNameSet{"ReaEQ"});
    return make_session_data(2, {"/p/a.rpp"}, {"/v"}, analyzed, saved_at, match_by_files, folder);
}

TEST(SessionReaperFolder, WrittenOnlyInTheFilesModeWithAFolder)
{
    const std::string plain = session_file_text(session(false, ""));
    EXPECT_EQ(session_file_text(session(false, "/home/ana/.config/REAPER")), plain)
        << "names mode: as before";
    EXPECT_THAT(session_file_text(session(true, "")), EndsWith("\"match\": \"files\"\n}"));
    EXPECT_THAT(session_file_text(session(true, "C:\\Users\\Ana \"A\"\\REAPER")),
                EndsWith("\"match\": \"files\",\n  \"reaper_resource_folder\": \"C:\\\\Users\\\\Ana "
                         "\\\"A\\\"\\\\REAPER\"\n}"));
}

TEST(SessionReaperFolder, ReadBackAndRefusedWhenNotAString)
{
    const SessionData saved = session(true, "/home/ana/.config/REAPER");
    const auto loaded = parse_session_text(session_file_text(saved));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, saved);

    const auto older = parse_session_text(R"({"version": "1.0", "match": "files"})");
    ASSERT_TRUE(older.has_value());
    EXPECT_FALSE(older->reaper_resource_folder.has_value());

    const auto wrong = parse_session_text(R"({"version": "1.0", "reaper_resource_folder": ["/r"]})");
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind, SessionReadError::Kind::CannotLoad);
}

} // namespace
} // namespace vireloup
