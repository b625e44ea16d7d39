#include "inventory/vst_dll_test.hpp"
#include "inventory/plugin_inventory.hpp"
#include "inventory/vst_dll_rules.hpp"
#include "temp_tree.hpp"
#include "without_privileges.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vireloup {
namespace {

using testing::TempTree;
using Pieces = std::vector<std::pair<std::uint64_t, std::string>>;

struct ContentCase {
    std::string name;
    std::uint64_t size;
    Pieces pieces;
    bool expected;
};

// Every rule that looks at the name, the size and the first bytes.
std::vector<ContentCase> content_cases()
{
    const std::string sig = "VSTPluginMain";
    std::vector<ContentCase> cases{
        {"Small.dll", 49'999, {{0, "MZ"}, {100, sig}}, false},
        {"Edge.dll", 50'000, {{0, "MZ"}}, false},
        {"EdgeSigned.dll", 50'000, {{0, "MZ"}, {50'000 - 7, "AEffect"}}, true},
        {"Mid.dll", 500'000, {{0, "MZ"}}, false},
        {"Large.dll", 500'001, {{0, "MZ"}}, true},
        {"LateSignature.dll", 400'000, {{0, "MZ"}, {100'000, sig}}, false},
        {"Straddling.dll", 400'000, {{0, "MZ"}, {100'000 - 5, sig}}, false},
        {"StraddlingLarge.dll", 600'000, {{0, "MZ"}, {100'000 - 5, sig}}, true},
        {"EndsAtWindow.dll", 400'000, {{0, "MZ"}, {100'000 - sig.size(), sig}}, true},
        {"LowerCaseMz.dll", 600'000, {{0, "mz"}, {10, sig}}, false},
        {"Reversed.dll", 600'000, {{0, "ZM"}, {10, sig}}, false},
        {"LowerCaseSignatures.dll",
         60'000,
         {{0, "MZ"}, {10, "vstpluginmain aeffect getpluginfactory"}},
         false},
        {"Atlas.dll", 600'000, {{0, "MZ"}, {10, sig}}, false},
        {"SpaceEcho.dll", 600'000, {{0, "MZ"}, {10, sig}}, false},
        {"Conversion.dll", 600'000, {{0, "MZ"}, {10, sig}}, false},
        {"KERNEL32.DLL", 600'000, {{0, "MZ"}, {10, sig}}, false},
        {"MyPlugin_vst3.dll", 600'000, {{0, "MZ"}, {10, sig}}, false},
        {"JUCE Host.dll", 600'000, {{0, "MZ"}, {10, sig}}, false},
        // U+212A KELVIN SIGN lower-cases to "k": "kernel32".
        {"\xe2\x84\xaa"
         "ernel32.dll",
         600'000,
         {{0, "MZ"}, {10, sig}},
         false},
        // U+0130 lower-cases to "i" + U+0307 in full, so no "ilok" appears.
        {"\xc4\xb0lok.dll", 60'000, {{0, "MZ"}, {10, sig}}, true},
    };
    for (const std::string_view signature : vst_signatures) {
        cases.push_back({"Signed" + std::string(signature) + ".dll",
                         60'000,
                         {{0, "MZ"}, {30'000, std::string(signature)}},
                         true});
    }
    return cases;
}

struct NamedFileAccess {
    const char* name;
    FolderAccess access;
};

void PrintTo(const NamedFileAccess& access, std::ostream* out)
{
    *out << access.name;
}

class VstDllTest : public ::testing::TestWithParam<NamedFileAccess> {};

TEST_P(VstDllTest, NameSizeHeaderAndSignatureRules)
{
    TempTree tree;
    for (const ContentCase& c : content_cases()) {
        const std::string path = tree.file_of_size(c.name, c.size, c.pieces);
        EXPECT_EQ(is_valid_vst_dll_with(path, GetParam().access), c.expected)
            << c.name << ", " << c.size << " bytes";
    }
}

TEST_P(VstDllTest, EntriesThatAreNoPlainFile)
{
    TempTree tree;
    const std::string plugin = tree.plugin_dll("real/Plugin.dll");
    const std::string small = tree.file_of_size("real/small.bin", 1'000, {{0, "MZ"}});
    struct Case {
        std::string path;
        bool expected;
    };
    const std::vector<Case> cases{
        {tree.symlink("Dangling.dll", tree.path("missing.dll")), true},
        {tree.symlink("Loop.dll", "Loop.dll"), true},
        {tree.symlink("ToPlugin.dll", plugin), true},
        {tree.symlink("ToSmall.dll", small), false},
        {tree.folder("Folder.dll"), false},
        {tree.fifo("Pipe.dll"), false},
        {tree.socket("Sock.dll"), false},
        {tree.symlink("Null.dll", "/dev/null"), false},
        {tree.symlink("Zero.dll", "/dev/zero"), false},
        {tree.path("Vanished.dll"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_vst_dll_with(c.path, GetParam().access), c.expected) << c.path;
    }
}

INSTANTIATE_TEST_SUITE_P(InventoryDll, VstDllTest,
                         ::testing::Values(NamedFileAccess{"Posix", posix_working_folder},
                                           NamedFileAccess{"Portable", portable_working_folder}),
                         [](const auto& test) { return std::string(test.param.name); });

// A folder whose reported size reaches 50,000 bytes cannot be read as a file.
TEST(InventoryDll, LargeFolderNamedDllCountsAsPlugin)
{
    TempTree tree;
    const std::string folder = tree.folder("Big.dll");
    const std::string long_name(200, 'n');
    struct stat status {};
    for (int i = 0; i < 4'000 && ::stat(folder.c_str(), &status) == 0 && status.st_size < 50'000; ++i) {
        tree.file("Big.dll/" + std::to_string(i) + long_name);
    }
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    if (status.st_size < 50'000) {
        GTEST_SKIP() << "this file system reports folders as " << status.st_size << " bytes";
    }
    EXPECT_TRUE(is_valid_vst_dll(folder));
}

// Access denied: at 50,000 bytes and more the file counts as a plug-in; below,
// it is rejected by its size without an attempt to open it.
TEST(InventoryDll, UnreadableFilesAreJudgedBySizeAlone)
{
    TempTree tree;
    const std::string readable = tree.plugin_dll("Readable.dll");
    const std::string large = tree.file_of_size("Locked.dll", 60'000, {{0, "ZM"}});
    const std::string small = tree.file_of_size("LockedSmall.dll", 49'999, {{0, "MZ"}});
    tree.folder("probe");
    tree.lock("Locked.dll");
    tree.lock("LockedSmall.dll");
    tree.lock("probe");
    const auto verdicts = testing::run_without_privileges(tree.path("probe"), [&] {
        std::string out;
        for (const std::string& path : {readable, large, small}) {
            out += is_valid_vst_dll(path) ? '1' : '0';
        }
        return out;
    });
    if (!verdicts) {
        GTEST_SKIP() << "cannot give up the right to read every file";
    }
    EXPECT_EQ(*verdicts, "110");
}

std::uint64_t bytes_read_so_far()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// What reading /proc/self/io itself adds between two looks.
std::uint64_t bytes_read_by(const std::function<void()>& work)
{
    const std::uint64_t before = bytes_read_so_far();
    work();
    const std::uint64_t after = bytes_read_so_far();
    const std::uint64_t idle_before = bytes_read_so_far();
    const std::uint64_t idle_after = bytes_read_so_far();
    return (after - before) - (idle_after - idle_before);
}

TEST(InventoryDll, ReadsAtMostTheSignatureWindow)
{
    if (bytes_read_so_far() == 0) {
        GTEST_SKIP() << "no /proc/self/io";
    }
    TempTree tree;
    const std::string large = tree.file_of_size("Large.dll", 5'000'000, {{0, "MZ"}});
    const std::string medium = tree.file_of_size("Medium.dll", 60'000, {{0, "MZ"}});
    const std::string small = tree.file_of_size("Small.dll", 49'999, {{0, "MZ"}});
    const std::string blacklisted = tree.file_of_size("zlib1.dll", 5'000'000, {{0, "MZ"}});
    // The counter's own text may change length by a digit between looks.
    constexpr std::uint64_t slack = 16;
    struct Case {
        std::string path;
        std::uint64_t expected_bytes;
        bool expected;
    };
    for (const Case& c : {Case{large, 100'000, true}, Case{medium, 60'000, false}, Case{small, 0, false},
                          Case{blacklisted, 0, false}}) {
        bool verdict = !c.expected;
        const std::uint64_t bytes = bytes_read_by([&] { verdict = is_valid_vst_dll(c.path); });
        EXPECT_LE(bytes, c.expected_bytes + slack) << c.path;
        EXPECT_GE(bytes + slack, c.expected_bytes) << c.path;
        EXPECT_EQ(verdict, c.expected) << c.path;
    }
}

// How a failed or short read decides, which real files rarely show.
TEST(InventoryDll, JudgementOfWhatWasRead)
{
    struct Case {
        std::optional<std::uint64_t> size;
        HeadRead head;
        bool expected;
        const char* what;
    };
    const std::vector<Case> cases{
        {60'000, {.opened = false, .bytes = "", .read_failed = false}, true, "cannot open"},
        {std::nullopt, {.opened = false, .bytes = "", .read_failed = false}, true, "no size, cannot open"},
        {std::nullopt, {.opened = true, .bytes = "MZ", .read_failed = false}, true, "no size, MZ"},
        {std::nullopt, {.opened = true, .bytes = "ZM", .read_failed = false}, false, "no size, no MZ"},
        {std::nullopt, {.opened = true, .bytes = "M", .read_failed = false}, false, "no size, one byte"},
        {60'000, {.opened = true, .bytes = "", .read_failed = true}, true, "header read fails"},
        {60'000, {.opened = true, .bytes = "M", .read_failed = true}, true, "header read fails part-way"},
        {60'000, {.opened = true, .bytes = "", .read_failed = false}, false, "emptied since sized"},
        {60'000, {.opened = true, .bytes = "MZ..", .read_failed = true}, true, "window read fails"},
        {60'000, {.opened = true, .bytes = "ZM..", .read_failed = true}, false, "no MZ, then a failure"},
        {600'000, {.opened = true, .bytes = "MZ", .read_failed = false}, true, "shorter than sized, large"},
        {60'000, {.opened = true, .bytes = "MZ moduleExit", .read_failed = false}, true, "signature"},
        {60'000, {.opened = true, .bytes = "MZ moduleexit", .read_failed = false}, false, "signature case"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge_dll_head(c.size, c.head), c.expected) << c.what;
    }
    EXPECT_EQ(head_bytes_to_read(std::nullopt), 2U);
    EXPECT_EQ(head_bytes_to_read(60'000), 60'000U);
    EXPECT_EQ(head_bytes_to_read(100'001), 100'000U);
}

} // namespace
} // namespace vireloup
