#include "compare/report.hpp"

#include "common/temp_dir.hpp"
#include "compare/fixed_clock.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace vireloup {
namespace {

using testing::FixedClock;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::string golden(const std::string& name)
{
    return read_bytes(std::string(VIRELOUP_TEST_DATA_DIR) + "/report/" + name);
}

const std::vector<UnusedPlugin> two_unused{
    {"Lumen x64", "Lumen x64.dll", "C:\\Plugins\\Lumen x64.dll"},
    {"Tide EQ 3", "Tide EQ 3.vst3", "C:\\Program Files\\Common Files\\VST3\\Tide EQ 3.vst3"},
};

const std::vector<UnusedPlugin> non_ascii{
    {"Caf\u00E9 D\u00E9lai", "Caf\u00E9 D\u00E9lai.vst3", "/home/zo\u00EB/.vst3/Caf\u00E9 D\u00E9lai.vst3"},
    {"\u0421\u0438\u043D\u0442\u0435\u0437 \u2116 2", "\u0421\u0438\u043D\u0442\u0435\u0437 \u2116 2.dll",
     "/opt/\u97F3\u697D/\u0421\u0438\u043D\u0442\u0435\u0437 \u2116 2.dll"},
};

TEST(Report, MatchesTheGoldenFilesByteForByte)
{
    const struct {
        const char* golden;
        std::vector<UnusedPlugin> unused;
        std::size_t used;
        std::size_t total;
        LineEnding ending;
    } cases[] = {
        {"two_of_four.txt", two_unused, 3, 4, LineEnding::Lf},
        {"two_of_four_crlf.txt", two_unused, 3, 4, LineEnding::CrLf},
        {"empty_list.txt", {}, 7, 5, LineEnding::Lf}, // used above total is written as given
        {"total_zero.txt", {}, 2, 0, LineEnding::Lf},
        {"non_ascii.txt", non_ascii, 1, 3, LineEnding::Lf},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string path = dir / c.golden;
        ASSERT_TRUE(export_unused_plugins_report(c.unused, path, c.used, c.total, FixedClock{}, c.ending));
        EXPECT_EQ(read_bytes(path), golden(c.golden));
    }
}

std::string percentage_line(std::size_t unused, std::size_t total)
{
    const std::vector<UnusedPlugin> list(unused, UnusedPlugin{"p", "p.vst3", "/p.vst3"});
    std::istringstream lines(unused_plugins_report_text(list, 0, total, {}));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (number == 11) {
            return line;
        }
    }
    return {};
}

TEST(Report, PercentageLine)
{
    const struct {
        std::size_t unused;
        std::size_t total;
        const char* line;
    } cases[] = {
        {1, 3, "  \u2022 Percentage unused: 33.3%"},   {1, 16, "  \u2022 Percentage unused: 6.2%"},
        {3, 16, "  \u2022 Percentage unused: 18.8%"},  {23, 80, "  \u2022 Percentage unused: 28.7%"},
        {25, 40, "  \u2022 Percentage unused: 62.5%"}, {0, 5, "  \u2022 Percentage unused: 0.0%"},
        {5, 5, "  \u2022 Percentage unused: 100.0%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentage_line(c.unused, c.total), c.line) << c.unused << " of " << c.total;
    }
}

TEST(Report, ReplacesAnExistingFileCompletely)
{
    TempDir dir;
    const std::string path = dir / "report.txt";
    write_bytes(path, std::string(50000, '#'));
    ASSERT_TRUE(export_unused_plugins_report(two_unused, path, 3, 4, FixedClock{}, LineEnding::Lf));
    EXPECT_EQ(read_bytes(path), golden("two_of_four.txt"));
}

TEST(Report, MissingFolderGivesAnErrorAndNoFile)
{
    TempDir dir;
    const std::string path = dir / "gone/report.txt";
    const auto written = export_unused_plugins_report(two_unused, path, 3, 4, FixedClock{}, LineEnding::Lf);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), path + ": No such file or directory");
    EXPECT_TRUE(dir.names().empty());
}

TEST(Report, DateLineFollowsTheClock)
{
    const auto text = unused_plugins_report_text({}, 0, 0, LocalDateTime{2026, 1, 2, 3, 4, 5, 999999});
    EXPECT_THAT(text, ::testing::HasSubstr("\n\nReport date: 01/02/2026 03:04:05\n\n"));
}

TEST(ResultsText, PiecesInOrderWithPercentageOnlyWhenSomethingIsInstalled)
{
    const struct {
        std::size_t installed;
        std::size_t used;
        std::size_t unused;
        const char* text;
    } cases[] = {
        {4, 3, 2,
         "Analysis complete!\n\n\U0001F4CA Statistics:\n  \u2022 Installed plugins: 4\n  \u2022 Used "
         "plugins: 3\n"
         "  \u2022 UNUSED plugins: 2\n\n  \u2022 Percentage unused: 50.0%\n\n\U0001F4C4 Report saved to:\n"
         "/home/u/unused_plugins_20250307_140509.txt"},
        {0, 12, 0,
         "Analysis complete!\n\n\U0001F4CA Statistics:\n  \u2022 Installed plugins: 0\n  \u2022 Used "
         "plugins: 12\n"
         "  \u2022 UNUSED plugins: 0\n\n\U0001F4C4 Report saved "
         "to:\n/home/u/unused_plugins_20250307_140509.txt"},
        {1234567, 0, 1234567,
         "Analysis complete!\n\n\U0001F4CA Statistics:\n  \u2022 Installed plugins: 1234567\n"
         "  \u2022 Used plugins: 0\n  \u2022 UNUSED plugins: 1234567\n\n  \u2022 Percentage unused: "
         "100.0%\n\n"
         "\U0001F4C4 Report saved to:\n/home/u/unused_plugins_20250307_140509.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(results_text(c.installed, c.used, c.unused, "/home/u/unused_plugins_20250307_140509.txt"),
                  c.text);
    }
}

} // namespace
} // namespace vireloup
