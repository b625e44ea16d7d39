// Handing the written report to the desktop's default application.
#include "app/report_opener.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace vireloup::app {
namespace {

using Kind = OpenCommand::Kind;

TEST(ReportOpenCommand, EachPlatformsOpenerWithThePathAsOneArgument)
{
    // Spaces, quotes and shell characters stay inside the one argument.
    const QString path = QStringLiteral("/home/me/My Reports/unused \"all\" $(x) & y;.txt");
    const struct {
        Platform platform;
        OpenCommand expected;
    } cases[] = {
        {Platform::Windows, {Kind::ShellOpen, {}, {path}}},
        {Platform::MacOS, {Kind::Program, "open", {path}}},
        {Platform::Linux, {Kind::Program, "xdg-open", {path}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(report_open_command(c.platform, path), c.expected) << static_cast<int>(c.platform);
    }
}

TEST(StartOpenCommand, ProgramThatCannotStartIsReportedOnTheErrorStream)
{
    std::ostringstream errors;
    const OpenCommand missing{Kind::Program, "/nonexistent/vireloup-opener", {"/tmp/report.txt"}};
    EXPECT_FALSE(start_open_command(missing, errors));
    EXPECT_THAT(errors.str(), ::testing::HasSubstr("/tmp/report.txt"));
    EXPECT_THAT(errors.str(), ::testing::HasSubstr("/nonexistent/vireloup-opener"));
}

TEST(ReportOpener, NoOpenerInstalledIsAFailureThatNamesIt)
{
    // No program can be found: as on a system without xdg-open.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    std::ostringstream errors;
    const std::expected<void, std::string> opened =
        make_report_opener(Platform::Linux, errors)("/tmp/report.txt");
    qputenv("PATH", path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), "xdg-open could not be started");
    EXPECT_THAT(errors.str(), ::testing::HasSubstr("/tmp/report.txt"));
}

TEST(StartOpenCommand, StartedProgramReturnsAtOnceAndSaysNothing)
{
    std::ostringstream errors;
    // A program that ignores its argument and ends; it runs detached, so
    // nobody waits.
#ifdef _WIN32
    const OpenCommand ends_at_once{Kind::Program, "cmd", {"/c", "exit"}};
#else
    const OpenCommand ends_at_once{Kind::Program, "true", {"/tmp/report.txt"}};
#endif
    EXPECT_TRUE(start_open_command(ends_at_once, errors));
    EXPECT_EQ(errors.str(), "");
}

} // namespace
} // namespace vireloup::app
