/*
 * Turns given paths into absolute ones, picks their last component and sends text through
 * std::filesystem paths and back, comparing exact bytes each time. The component test passes the
 * platform in; the other two work with the paths of the running system.
 */
#include "common/path_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vireloup {
namespace {

// The ".." in ../up.rpp is kept: striking it out together with the folder before it could name
// another place when that folder is a link. Empty input stays empty rather than becoming the
// working folder.
TEST(PathText, AbsolutePathAgainstTheCurrentFolder)
{
    const std::string here = std::filesystem::current_path().string();
    const struct {
        std::string given;
        std::string absolute;
    } cases[] = {
        {"song.rpp", here + "/song.rpp"},
        {"./a//b/", here + "/a/b"},
        {"../up.rpp", here + "/../up.rpp"},
        {".", here},
        {"zo\xEB.rpp", here + "/zo\xEB.rpp"}, // Latin-1, kept byte for byte
        {"/abs/./p//q.rpp", "/abs/p/q.rpp"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(absolute_path(c.given), c.absolute) << c.given;
    }
}

struct ComponentCase {
    std::string path;
    std::string windows;
    std::string posix;
};

TEST(PathText, FinalComponentPerPlatform)
{
    const std::vector<ComponentCase> cases{
        {"C:\\Audio\\VST\\", "VST", "C:\\Audio\\VST\\"},
        {"C:/Audio/VST", "VST", "VST"},
        {"C:/Audio/Old/X.dll", "X.dll", "X.dll"},
        {"C:\\Music\\song.rpp", "song.rpp", "C:\\Music\\song.rpp"},
        {"C:\\", "", "C:\\"},
        {"C:/", "", "C:"},
        {"C:", "", "C:"},
        {"C:x.rpp", "x.rpp", "C:x.rpp"},
        {"\\\\server\\share", "", "\\\\server\\share"},
        {"//server/share/", "", "share"},
        {"//server/share/Plugins", "Plugins", "Plugins"},
        {"\\\\server", "", "\\\\server"},
        {"\\\\?\\C:\\", "", "\\\\?\\C:\\"},
        {"\\\\?\\C:\\VST", "VST", "\\\\?\\C:\\VST"},
        {"\\\\?\\UNC\\server\\share\\VST", "VST", "\\\\?\\UNC\\server\\share\\VST"},
        {"/home/me/VST//", "VST", "VST"},
        {"/", "", ""},
        {"//", "", ""},
        {"song.rpp", "song.rpp", "song.rpp"},
        {"./Ünïcødé ✓.rpp", "Ünïcødé ✓.rpp", "Ünïcødé ✓.rpp"},
        {"..", "..", ".."},
        {"", "", ""},
    };
    for (const ComponentCase& c : cases) {
        EXPECT_EQ(final_component(c.path, Platform::Windows), c.windows) << "Windows: " << c.path;
        EXPECT_EQ(final_component(c.path, Platform::Linux), c.posix) << "Linux: " << c.path;
        EXPECT_EQ(final_component(c.path, Platform::MacOS), c.posix) << "macOS: " << c.path;
    }
}

TEST(PathText, FileSystemPathsKeepTheTextByteForByte)
{
    // The last text is not valid UTF-8, so a conversion that checked or replaced bytes would
    // change it.
    for (const std::string text : {"/tmp/Ünïcødé ✓/Écho.vst3", "relative/a b/c", "", "\xff\xfe.dll"}) {
        EXPECT_EQ(from_fs_path(to_fs_path(text)), text);
    }
    EXPECT_EQ(from_fs_path(to_fs_path("/tmp/Ünï/Écho.vst3").filename()), "Écho.vst3");
}

} // namespace
} // namespace vireloup
