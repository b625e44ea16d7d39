/*
 * Runs tables of paths through the folder, join, pattern and stem rules, with the platform passed
 * as an argument where it matters, so Windows results can be checked on another system. A listed
 * folder is first put into native form, then the names found below it are joined on; ShownPaths
 * gives such joined paths for a whole walk. The pattern and stem tables hold bare names without
 * folders.
 */
#include "inventory/path_rules.hpp"
#include "inventory/plugin_stem.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

// posix holds the result expected on both Linux and macOS.
struct FormCase {
    std::string folder;
    std::string windows;
    std::string posix;
};

TEST(InventoryPathRules, NativeFolderForm)
{
    const std::vector<FormCase> cases{
        {"C:/Audio/VST", "C:\\Audio\\VST", "C:/Audio/VST"},
        {"C:\\Audio\\\\VST\\", "C:\\Audio\\VST", "C:\\Audio\\\\VST\\"},
        {"C:/Audio/./VST/.", "C:\\Audio\\VST", "C:/Audio/VST"},
        {"C:/Audio/../VST", "C:\\Audio\\..\\VST", "C:/Audio/../VST"},
        {"C:/", "C:\\", "C:"},
        {"C:", "C:", "C:"},
        {"C:plugins/x", "C:plugins\\x", "C:plugins/x"},
        {"\\\\server\\share\\VST", "\\\\server\\share\\VST", "\\\\server\\share\\VST"},
        {"//server/share//VST/", "\\\\server\\share\\VST", "/server/share/VST"},
        {"\\\\.\\C:\\VST", "\\\\.\\C:\\VST", "\\\\.\\C:\\VST"},
        {"\\\\?\\C:\\VST\\", "\\\\?\\C:\\VST", "\\\\?\\C:\\VST\\"},
        {"/home/me//VST/", "\\home\\me\\VST", "/home/me/VST"},
        {"/", "\\", "/"},
        {"//", "\\\\", "/"},
        {"///opt//vst", "\\\\opt\\vst", "/opt/vst"},
        {".", ".", "."},
        {"./", ".", "."},
        {"./.", ".", "."},
        {"./VST", "VST", "VST"},
        {"a/./b/", "a\\b", "a/b"},
        {"a\\b", "a\\b", "a\\b"},
        {"../VST", "..\\VST", "../VST"},
        {"Écho ✓/VST", "Écho ✓\\VST", "Écho ✓/VST"},
        {"", "", ""},
    };
    for (const FormCase& c : cases) {
        EXPECT_EQ(native_folder_form(c.folder, Platform::Windows), c.windows) << "Windows: " << c.folder;
        EXPECT_EQ(native_folder_form(c.folder, Platform::Linux), c.posix) << "Linux: " << c.folder;
        EXPECT_EQ(native_folder_form(c.folder, Platform::MacOS), c.posix) << "macOS: " << c.folder;
    }
}

struct JoinCase {
    Platform platform;
    std::string folder;
    std::string relative;
    std::string expected;
};

TEST(InventoryPathRules, JoinBelowPutsOneSeparator)
{
    // A folder that already ends in its separator, such as / or C:\, gets no second one. C: gets
    // none either: C:X.dll is relative to the drive's current folder, while C:\X.dll would name a
    // file in its root.
    const std::vector<JoinCase> cases{
        {Platform::Linux, "/", "X.dll", "/X.dll"},
        {Platform::Linux, "/opt/vst", "Old/X.dll", "/opt/vst/Old/X.dll"},
        {Platform::Linux, ".", "X.vst3", "./X.vst3"},
        {Platform::MacOS, "/Library/Audio", "X.vst", "/Library/Audio/X.vst"},
        {Platform::Windows, "C:\\", "X.dll", "C:\\X.dll"},
        {Platform::Windows, "C:", "X.dll", "C:X.dll"},
        {Platform::Windows, "\\", "X.dll", "\\X.dll"},
        {Platform::Windows, "C:\\Audio\\VST", "Old\\X.dll", "C:\\Audio\\VST\\Old\\X.dll"},
        {Platform::Windows, "\\\\server\\share", "X.dll", "\\\\server\\share\\X.dll"},
    };
    for (const JoinCase& c : cases) {
        EXPECT_EQ(join_below(c.folder, c.relative, c.platform), c.expected)
            << c.folder << " + " << c.relative;
    }
    // The documented example: a listed C:/Audio/VST and X.dll in its sub-folder Old.
    EXPECT_EQ(
        join_below(native_folder_form("C:/Audio/VST", Platform::Windows), "Old\\X.dll", Platform::Windows),
        "C:\\Audio\\VST\\Old\\X.dll");
}

struct PatternCase {
    std::string name;
    std::string extension;
    bool windows;
    bool posix;
};

// A walk asks folder after folder, going down, to a sibling whose name
// starts like the last one's, back up and down again: each answer is the
// one built from the listed folder alone.
TEST(InventoryPathRules, ShownPathsFollowTheWalkFromFolderToFolder)
{
    struct Step {
        std::string folder_path;
        std::string name;
        std::string windows;
        std::string posix;
    };
    const std::vector<Step> steps{
        {"", "A.dll", "C:\\VST\\A.dll", "C:/VST/A.dll"},
        {"x", "B.dll", "C:\\VST\\x\\B.dll", "C:/VST/x/B.dll"},
        {"x/y", "C.dll", "C:\\VST\\x\\y\\C.dll", "C:/VST/x/y/C.dll"},
        {"x/y/z", "D.dll", "C:\\VST\\x\\y\\z\\D.dll", "C:/VST/x/y/z/D.dll"},
        {"x/yy", "E.dll", "C:\\VST\\x\\yy\\E.dll", "C:/VST/x/yy/E.dll"},
        {"x", "F.dll", "C:\\VST\\x\\F.dll", "C:/VST/x/F.dll"},
        {"xy\\", "G.dll", "C:\\VST\\xy\\G.dll", "C:/VST/xy\\/G.dll"},
        {"xy\\/w", "H.dll", "C:\\VST\\xy\\w\\H.dll", "C:/VST/xy\\/w/H.dll"},
        {"", "I.dll", "C:\\VST\\I.dll", "C:/VST/I.dll"},
    };
    // One object per platform serves the whole table, so something wrongly carried over from one
    // call would show up in a later answer.
    ShownPaths on_windows("C:/VST/", Platform::Windows);
    ShownPaths on_linux("C:/VST/", Platform::Linux);
    for (const Step& step : steps) {
        EXPECT_EQ(on_windows.of(step.folder_path, step.name), step.windows) << step.folder_path;
        EXPECT_EQ(on_linux.of(step.folder_path, step.name), step.posix) << step.folder_path;
    }
    // Going down to x and back must not leave a separator behind C:, which would change the folder
    // meant.
    ShownPaths at_drive("C:", Platform::Windows);
    EXPECT_EQ(at_drive.of("", "A.dll"), "C:A.dll");
    EXPECT_EQ(at_drive.of("x", "B.dll"), "C:x\\B.dll");
    EXPECT_EQ(at_drive.of("", "C.dll"), "C:C.dll");
}

TEST(InventoryPathRules, ExtensionPatternAndItsCaseRule)
{
    // The extension must stand at the very end with its dot, and the name may consist of nothing
    // else. Windows ignores letter case, but the bytes c5 bf are U+017F, which Unicode upper-cases
    // to S, and they still must not match.
    const std::vector<PatternCase> cases{
        {"X.dll", ".dll", true, true},         {"X.DLL", ".dll", true, false},
        {"X.Dll", ".dll", true, false},        {".dll", ".dll", true, true},
        {"..dll", ".dll", true, true},         {"dll", ".dll", false, false},
        {"X_dll", ".dll", false, false},       {"X.dll.bak", ".dll", false, false},
        {"X.dll ", ".dll", false, false},      {"X.VST3", ".vst3", true, false},
        {"X.vst3", ".vst", false, false},      {"X.vst", ".vst3", false, false},
        {"My.Plugin.vst", ".vst", true, true}, {"X.v\xc5\xbft", ".vst", false, false}, // a long s is no "s"
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(matches_extension_pattern(c.name, c.extension, Platform::Windows), c.windows)
            << "Windows: " << c.name << " ~ *" << c.extension;
        EXPECT_EQ(matches_extension_pattern(c.name, c.extension, Platform::Linux), c.posix)
            << "Linux: " << c.name << " ~ *" << c.extension;
        EXPECT_EQ(matches_extension_pattern(c.name, c.extension, Platform::MacOS), c.posix)
            << "macOS: " << c.name << " ~ *" << c.extension;
    }
}

TEST(InventoryPathRules, StemDropsOnlyTheLastExtension)
{
    // The cut is at the last dot, unless nothing but dots comes before it: "...vst" stays whole,
    // while "a..dll" becomes "a.".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"My.Plugin.vst3", "My.Plugin"},
        {"Echo.VST3", "Echo"},
        {".dll", ".dll"},
        {"..dll", "..dll"},
        {"...vst", "...vst"},
        {".hidden.vst3", ".hidden"},
        {"a..dll", "a."},
        {" Echo .vst3", " Echo "},
        {"Écho ✓.vst", "Écho ✓"},
        {"NoDot", "NoDot"},
    };
    for (const auto& [name, stem] : cases) {
        EXPECT_EQ(plugin_stem(name), stem) << name;
    }
}

} // namespace
} // namespace vireloup
