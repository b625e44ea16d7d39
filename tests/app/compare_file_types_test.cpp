#include "app/file_types.hpp"

#include <gtest/gtest.h>

namespace vireloup::app {
namespace {

TEST(NameFilters, AllFilesMatchesEveryNameOutsideWindows)
{
    const QList<FileType> types = report_file_types();
    EXPECT_EQ(name_filters(types, Platform::Windows), (QStringList{"Text files (*.txt)", "All files (*.*)"}));
    for (Platform platform : {Platform::Linux, Platform::MacOS}) {
        EXPECT_EQ(name_filters(types, platform), (QStringList{"Text files (*.txt)", "All files (*)"}));
    }
}

TEST(NameFilters, TypeListsOfTheWindow)
{
    EXPECT_EQ(name_filters(project_file_types(), Platform::Windows),
              (QStringList{"Reaper files (*.rpp)", "All files (*.*)"}));
    EXPECT_EQ(name_filters(session_file_types(), Platform::Linux),
              (QStringList{"VRL files (*.vrl)", "All files (*)"}));
    EXPECT_EQ(name_filters(files_mode_project_file_types(), Platform::Windows),
              (QStringList{"All projects (*.rpp *.als *.dawproject *.song *.flp *.cpr *.npr)",
                           "Reaper files (*.rpp)",
                           "Projects of other DAWs (*.als *.dawproject *.song *.flp *.cpr *.npr)",
                           "All files (*.*)"}));
}

struct ExtensionCase {
    const char* path;
    Platform platform;
    const char* expected;
};

TEST(WithDefaultExtension, AddsTheExtensionOnlyToNamesWithoutOne)
{
    const ExtensionCase cases[] = {
        {"/home/u/report", Platform::Linux, "/home/u/report.txt"},
        {"/home/u/report.txt", Platform::Linux, "/home/u/report.txt"},
        {"/home/u/report.log", Platform::Linux, "/home/u/report.log"},
        {"/home/u/my.dir/report", Platform::Linux, "/home/u/my.dir/report.txt"},
        {"/home/u/.hidden", Platform::Linux, "/home/u/.hidden.txt"},
        {"C:\\Users\\u.x\\report", Platform::Windows, "C:\\Users\\u.x\\report.txt"},
        {"C:/Users/u/report.TXT", Platform::Windows, "C:/Users/u/report.TXT"},
        // A backslash is an ordinary character of a name outside Windows.
        {"/home/u/a.b\\report", Platform::Linux, "/home/u/a.b\\report"},
        {"", Platform::Linux, ""},
    };
    for (const ExtensionCase& c : cases) {
        EXPECT_EQ(with_default_extension(QString::fromUtf8(c.path), QStringLiteral(".txt"), c.platform),
                  QString::fromUtf8(c.expected))
            << c.path;
    }
}

TEST(SystemPath, WindowsPathsTakeBackslashesOthersStayAsChosen)
{
    const ExtensionCase cases[] = {
        {"C:/Users/Ana/My Reports/unused.txt", Platform::Windows, "C:\\Users\\Ana\\My Reports\\unused.txt"},
        {"//server/share/x.vrl", Platform::Windows, "\\\\server\\share\\x.vrl"},
        {"C:\\already\\native.rpp", Platform::Windows, "C:\\already\\native.rpp"},
        {"/home/ana/a\\b.rpp", Platform::Linux, "/home/ana/a\\b.rpp"},
        {"/Users/ana/x.rpp", Platform::MacOS, "/Users/ana/x.rpp"},
        {"", Platform::Windows, ""},
    };
    for (const ExtensionCase& c : cases) {
        EXPECT_EQ(system_path(QString::fromUtf8(c.path), c.platform), QString::fromUtf8(c.expected))
            << c.path;
    }
}

} // namespace
} // namespace vireloup::app
