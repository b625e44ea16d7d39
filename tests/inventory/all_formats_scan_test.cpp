#include "c_library.hpp"
#include "deep_tree.hpp"
#include "inventory/all_formats_scan.hpp"
#include "temp_tree.hpp"
#include "without_privileges.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempTree;
using ::testing::UnorderedElementsAreArray;

const char* const two_plugin_manifest = R"(@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
<urn:vireloup:test:first> a lv2:Plugin ; lv2:binary <Two.so> ; doap:name "First" .
<urn:vireloup:test:second> a lv2:Plugin ; lv2:binary <Two.so> ; rdfs:seeAlso <second.ttl> .
)";
const char* const second_ttl = R"(@prefix doap: <http://usefulinc.com/ns/doap#> .
<urn:vireloup:test:second> doap:name "Second" .
)";
const char* const module_info = R"({
  "Name": "With Info",
  "Classes": [
    { "CID": "5bf0d3a1a2d24c8e9b1f4a0e9f2b3c4d", "Category": "Audio Module Class", "Name": "With Info", },
    { "CID": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "Category": "Component Controller Class", "Name": "Ctl", },
  ],
})";

// One found plug-in as a line: format, file, path below the tree, ids, names.
std::string row(const InstalledPlugin& plugin, const std::string& root)
{
    std::string path = plugin.path;
    if (path.starts_with(root)) {
        path = path.substr(root.size());
    }
    std::string text =
        std::string(plugin_format_name(plugin.format)) + " | " + plugin.file + " | " + path + " |";
    for (std::size_t i = 0; i < plugin.ids.size(); ++i) {
        text += " " + plugin.ids[i] + "=" + (i < plugin.names.size() ? plugin.names[i] : "?");
    }
    return text;
}

std::vector<std::string> rows(const std::vector<InstalledPlugin>& found, const std::string& root)
{
    std::vector<std::string> out;
    for (const InstalledPlugin& plugin : found) {
        out.push_back(row(plugin, root));
    }
    return out;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class AllFormatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto vst =
            testing::build_c_library(tree.path("vst.bin"), "void *VSTPluginMain(void *h) { return h; }\n");
        const auto plain =
            testing::build_c_library(tree.path("plain.bin"), "int helper(void) { return 1; }\n");
        if (!vst || !plain) {
            GTEST_SKIP() << "no C compiler to build the test libraries";
        }
        vst_bytes = *vst;
        std::string narrow = vst_bytes; // a 32-bit object
        narrow[4] = 1;
        const std::string p = "plugins/";

        tree.file(p + "VST3/With Info.vst3/Contents/Resources/moduleinfo.json", module_info);
        tree.file(p + "VST3/With Info.vst3/Contents/x86_64-linux/With Info.so", vst_bytes);
        tree.file(p + "VST3/No Info.vst3/Contents/x86_64-linux/No Info.so", vst_bytes);
        tree.file(p + "VST3/Plain.vst3", "MZ");
        tree.file(p + "CLAP/Surge XT.clap", vst_bytes.substr(0, 64));
        tree.file(p + "CLAP/Mac.clap/Contents/MacOS/Mac", "x");
        tree.file(p + "LV2/Two.lv2/manifest.ttl", two_plugin_manifest);
        tree.file(p + "LV2/Two.lv2/second.ttl", second_ttl);
        tree.file(p + "LV2/Two.lv2/Two.so", vst_bytes);
        tree.file(p + "AU/Thing.component/Contents/MacOS/Thing", "x");
        tree.file(p + "VST/Old.vst/Contents/MacOS/Old.vst.so", vst_bytes);
        tree.file(p + "VST/reaverb.vst.so", vst_bytes);
        tree.file(p + "VST/nothing.so", *plain);
        tree.file(p + "VST/text.so", "just text, no ELF header");
        tree.file(p + "VST/truncated.so", vst_bytes.substr(0, 20));
        tree.file(p + "VST/narrow.so", narrow);
        tree.fifo(p + "VST/pipe.so");
        tree.file(p + "VST/reaeq.vst.dylib", "x");
        tree.plugin_dll(p + "VST/Serum_x64.dll");
        tree.file(p + "VST/msvcp140.dll", "MZ");
        tree.file(p + "home/.vst3/Inside.vst3", "x"); // a folder named only ".vst3" is entered
        tree.file(p + "home/.lv2/notes.txt", "x");
        tree.symlink(p + "Links/Linked.vst3", tree.path(p + "VST3/With Info.vst3"));
        tree.symlink(p + "Links/linked.so", tree.path(p + "VST/reaverb.vst.so"));
        tree.symlink(p + "Links/Elsewhere", tree.path(p + "VST")); // not entered
    }

    std::vector<std::string> expected_rows() const
    {
        const std::string p = "plugins/";
        const std::string with_info = " 5BF0D3A1A2D24C8E9B1F4A0E9F2B3C4D=With Info";
        return {
            "vst3 | With Info.vst3 | " + p + "VST3/With Info.vst3 |" + with_info,
            "vst3 | No Info.vst3 | " + p + "VST3/No Info.vst3 |",
            "vst3 | Plain.vst3 | " + p + "VST3/Plain.vst3 |",
            "clap | Surge XT.clap | " + p + "CLAP/Surge XT.clap |",
            "clap | Mac.clap | " + p + "CLAP/Mac.clap |",
            "lv2 | Two.lv2 | " + p +
                "LV2/Two.lv2 | urn:vireloup:test:first=First urn:vireloup:test:second=Second",
            "au | Thing.component | " + p + "AU/Thing.component |",
            "vst2 | Old.vst | " + p + "VST/Old.vst |",
            "vst2 | reaverb.vst.so | " + p + "VST/reaverb.vst.so |",
            "vst2 | reaeq.vst.dylib | " + p + "VST/reaeq.vst.dylib |",
            "vst2 | Serum_x64.dll | " + p + "VST/Serum_x64.dll |",
            "vst3 | Inside.vst3 | " + p + "home/.vst3/Inside.vst3 |",
            "vst3 | Linked.vst3 | " + p + "Links/Linked.vst3 |" + with_info,
            "vst2 | linked.so | " + p + "Links/linked.so |",
        };
    }

    TempTree tree;
    std::string vst_bytes;
};

TEST_F(AllFormatsTest, EveryFormatOnceWithItsIdsAndNothingInsideBundles)
{
    const std::string root = tree.path() + "/";
    EXPECT_THAT(rows(scan_all_formats({tree.path("plugins")}), root),
                UnorderedElementsAreArray(expected_rows()));
}

TEST_F(AllFormatsTest, TheSameThroughThePortableFolderAccess)
{
    const std::string root = tree.path() + "/";
    EXPECT_THAT(rows(scan_all_formats_with({tree.path("plugins")}, Platform::Linux, portable_working_folder,
                                           host_elf_kind(), {}),
                     root),
                UnorderedElementsAreArray(expected_rows()));
}

TEST_F(AllFormatsTest, EntriesComeInWalkOrderBeforeWhatIsInside)
{
    tree.file("order/A.vst3", "x");
    tree.file("order/sub/B.clap", "x");
    tree.folder("order/sub/C.lv2");
    const std::string root = tree.path() + "/";
    EXPECT_THAT(rows(scan_all_formats({tree.path("order/sub"), tree.path("order/A.vst3")}), root),
                ElementsAre("clap | B.clap | order/sub/B.clap |", "lv2 | C.lv2 | order/sub/C.lv2 |"));
}

TEST_F(AllFormatsTest, AListedBundleIsThatOnePlugin)
{
    const std::string root = tree.path() + "/";
    EXPECT_THAT(rows(scan_all_formats({tree.path("plugins/VST3/With Info.vst3/")}), root),
                ElementsAre("vst3 | With Info.vst3 | plugins/VST3/With Info.vst3 | "
                            "5BF0D3A1A2D24C8E9B1F4A0E9F2B3C4D=With Info"));
    EXPECT_THAT(scan_all_formats({tree.path("missing"), tree.path("plugins/VST/text.so")}), IsEmpty());
    // A NUL byte names no file: what lies before it is not the folder listed.
    const std::string with_nul = tree.path() + std::string("\0/plugins/VST3/With Info.vst3", 29);
    EXPECT_THAT(scan_all_formats({with_nul}), IsEmpty());
}

TEST_F(AllFormatsTest, PlatformRulesDecideLetterCaseAndPathForm)
{
    tree.file("case/LOUD.VST3", "x");
    tree.file("case/quiet.vst3", "x");
    const std::string folder = tree.path("case");
    std::vector<std::string> on_windows;
    for (const InstalledPlugin& plugin : scan_all_formats({folder}, Platform::Windows)) {
        on_windows.push_back(plugin.path);
    }
    std::string windows_folder = folder;
    std::ranges::replace(windows_folder, '/', '\\');
    EXPECT_THAT(on_windows, ::testing::UnorderedElementsAre(windows_folder + "\\LOUD.VST3",
                                                            windows_folder + "\\quiet.vst3"));
    EXPECT_THAT(rows(scan_all_formats({folder}, Platform::Linux), tree.path() + "/"),
                ElementsAre("vst3 | quiet.vst3 | case/quiet.vst3 |"));
}

// Below the longest path a system call takes, shared objects and VST3
// bundles are still examined.
TEST_F(AllFormatsTest, DepthDoesNotMatter)
{
    std::string deep = tree.path("deep");
    while (deep.size() < PATH_MAX + 500) {
        deep += '/' + std::string(200, 'd');
    }
    testing::write_deep_file(deep + "/Deep.vst.so", 0, {{0, vst_bytes}});
    testing::write_deep_file(deep + "/text.so", 0, {{0, "not ELF"}});
    testing::write_deep_file(deep + "/Deep.vst3/Contents/Resources/moduleinfo.json", 0, {{0, module_info}});
    std::vector<std::string> found;
    for (const InstalledPlugin& plugin : scan_all_formats({tree.path("deep")})) {
        found.push_back(plugin.file + (plugin.ids.empty() ? "" : " " + plugin.ids.front()));
    }
    testing::remove_deep(tree.path("deep"));
    EXPECT_THAT(found,
                ::testing::UnorderedElementsAre("Deep.vst.so", "Deep.vst3 5BF0D3A1A2D24C8E9B1F4A0E9F2B3C4D"));
}

TEST_F(AllFormatsTest, AnUnreadableBundleIsFoundWithoutIds)
{
    tree.file("locked/Closed.vst3/Contents/Resources/moduleinfo.json", module_info);
    tree.file("locked/Closed.lv2/manifest.ttl", two_plugin_manifest);
    tree.file("locked/Open.vst3/Contents/Resources/moduleinfo.json", module_info);
    tree.lock("locked/Closed.vst3");
    tree.lock("locked/Closed.lv2");
    const std::string root = tree.path() + "/";
    const std::optional<std::string> found =
        testing::run_without_privileges(tree.path("locked/Closed.vst3"), [&] {
            std::string text;
            for (const std::string& line : rows(scan_all_formats({tree.path("locked")}), root)) {
                text += line + '\n';
            }
            return text;
        });
    if (!found) {
        GTEST_SKIP() << "cannot give up the right to read every folder";
    }
    EXPECT_THAT(split_lines(*found),
                ::testing::UnorderedElementsAre("vst3 | Closed.vst3 | locked/Closed.vst3 |",
                                                "lv2 | Closed.lv2 | locked/Closed.lv2 |",
                                                "vst3 | Open.vst3 | locked/Open.vst3 | "
                                                "5BF0D3A1A2D24C8E9B1F4A0E9F2B3C4D=With Info"));
}

// lilv opens what a bundle names, waiting on a FIFO and reading a device to
// no end: the bundle's Turtle files are read only when they are plain files
// of a sane size. What cannot be read is left out; the scan ends (the test's
// time limit says so).
TEST_F(AllFormatsTest, Lv2FilesThatAreNoPlainFilesAreNotRead)
{
    const std::string see_also_outside = std::string(two_plugin_manifest) +
                                         "<urn:vireloup:test:second> rdfs:seeAlso <file://" +
                                         tree.path("outside.ttl") + "> .\n";
    tree.fifo("outside.ttl");
    tree.folder("lv2/FifoManifest.lv2");
    tree.fifo("lv2/FifoManifest.lv2/manifest.ttl");
    tree.folder("lv2/ZeroManifest.lv2");
    tree.symlink("lv2/ZeroManifest.lv2/manifest.ttl", "/dev/zero");
    tree.file("lv2/FifoSeeAlso.lv2/manifest.ttl", two_plugin_manifest);
    tree.fifo("lv2/FifoSeeAlso.lv2/second.ttl");
    tree.file("lv2/ZeroSeeAlso.lv2/manifest.ttl", two_plugin_manifest);
    tree.symlink("lv2/ZeroSeeAlso.lv2/second.ttl", "/dev/zero");
    tree.file("lv2/Outside.lv2/manifest.ttl", see_also_outside);
    tree.file("lv2/Outside.lv2/second.ttl", second_ttl);
    // A plug-in URI relative to the manifest names the bundle's own folder.
    tree.file(
        "lv2/Relative.lv2/manifest.ttl",
        "<plugin> a <http://lv2plug.in/ns/lv2core#Plugin> ; <http://usefulinc.com/ns/doap#name> \"R\" .\n");
    const std::string root = tree.path() + "/";
    const std::string first_only = "urn:vireloup:test:first=First urn:vireloup:test:second=";
    EXPECT_THAT(
        rows(scan_all_formats({tree.path("lv2")}), root),
        UnorderedElementsAreArray(std::vector<std::string>{
            "lv2 | FifoManifest.lv2 | lv2/FifoManifest.lv2 |",
            "lv2 | ZeroManifest.lv2 | lv2/ZeroManifest.lv2 |",
            "lv2 | FifoSeeAlso.lv2 | lv2/FifoSeeAlso.lv2 | " + first_only,
            "lv2 | ZeroSeeAlso.lv2 | lv2/ZeroSeeAlso.lv2 | " + first_only,
            "lv2 | Outside.lv2 | lv2/Outside.lv2 |",
            "lv2 | Relative.lv2 | lv2/Relative.lv2 | file://" + tree.path("lv2/Relative.lv2/plugin") + "=R",
        }));
}

} // namespace
} // namespace vireloup
