#include "results/open_folder.hpp"

#include <gtest/gtest.h>

namespace vireloup {
namespace {

TEST(OpenContainingFolder, EachSystemsFileManagerCall)
{
    const struct {
        Platform platform;
        const char* path;
        ProgramCall call;
    } cases[] = {
        {Platform::Linux, "/usr/lib/vst3/Surge XT.vst3", {"xdg-open", {"/usr/lib/vst3"}}},
        {Platform::Linux, "/usr/lib/vst3/Surge XT.vst3/", {"xdg-open", {"/usr/lib/vst3"}}},
        {Platform::Linux, "/Dexed.so", {"xdg-open", {"/"}}},
        {Platform::Linux, "-rf.so", {"xdg-open", {"."}}},
        // A backslash is a character of a Linux name, not a separator.
        {Platform::Linux, "/vst/a\\b.so", {"xdg-open", {"/vst"}}},
        // Explorer takes the path after "/select," as the next argument, in
        // Windows form, spaces and commas included.
        {Platform::Windows,
         "C:\\Program Files\\Common Files\\VST3\\Pro-Q 3.vst3",
         {"explorer", {"/select,", "C:\\Program Files\\Common Files\\VST3\\Pro-Q 3.vst3"}}},
        {Platform::Windows,
         "C:/Users/Ana/VST/Comp, bus.dll",
         {"explorer", {"/select,", "C:\\Users\\Ana\\VST\\Comp, bus.dll"}}},
        {Platform::Windows,
         "\\\\server\\share\\a.dll",
         {"explorer", {"/select,", "\\\\server\\share\\a.dll"}}},
        {Platform::MacOS,
         "/Library/Audio/Plug-Ins/Components/Pro-Q 3.component",
         {"open", {"-R", "/Library/Audio/Plug-Ins/Components/Pro-Q 3.component"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open_containing_folder(c.platform, c.path), c.call) << c.path;
    }
}

TEST(OpenContainingFolder, FolderOfAPathUnderEachSystemsSeparators)
{
    const struct {
        Platform platform;
        const char* path;
        const char* folder;
    } cases[] = {
        {Platform::Windows, "C:\\VST\\a.dll", "C:\\VST"},
        {Platform::Windows, "C:/VST/sub\\a.dll", "C:/VST/sub"},
        {Platform::Windows, "C:\\a.dll", "C:\\"},
        {Platform::Windows, "\\\\server\\share\\a.dll", "\\\\server\\share"},
        {Platform::MacOS, "/Library/a.vst", "/Library"},
        {Platform::Linux, "/", "/"},
        {Platform::Linux, "relative/x.so", "relative"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(containing_folder(c.platform, c.path), c.folder) << c.path;
    }
}

} // namespace
} // namespace vireloup
