/*
 * Builds one folder with plug-ins, near misses and links, scans it, and then asks
 * plugin_entry_format about each entry by path. Both must agree on whether an entry is a plug-in
 * and on its format.
 */
#include "c_library.hpp"
#include "inventory/all_formats_scan.hpp"
#include "inventory/plugin_entry_at.hpp"
#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vireloup {
namespace {

// The test of one path says what the full scan says of the same entry.
TEST(PluginEntryAt, AgreesWithTheFullScanOnEveryEntry)
{
    testing::TempTree tree;
    tree.plugin_dll("A.dll");
    tree.file("Small.dll", "MZ");
    tree.file("B.vst3");
    tree.file("C.vst3/Contents/x86_64-linux/C.so");
    tree.file("D.clap");
    tree.file("E.lv2/manifest.ttl");
    tree.file("readme.txt");
    tree.file("NotElf.so", "text");
    tree.symlink("Linked.vst3", "C.vst3");
    tree.symlink("Dangling.clap", "nowhere");
    tree.folder("Vendor");
    tree.file(".vst3");
    // Vst2.so has to be a really compiled library, so when it cannot be built the count expected
    // below is seven instead of eight.
    const bool compiled =
        testing::build_c_library(tree.path("Vst2.so"), "void *VSTPluginMain(void *host) { return host; }")
            .has_value();

    std::map<std::string, PluginFormat> scanned;
    for (const InstalledPlugin& plugin : scan_all_formats({tree.path()})) {
        scanned.emplace(plugin.path, plugin.format);
    }
    EXPECT_EQ(scanned.size(), compiled ? 8U : 7U);
    for (const auto& entry : std::filesystem::directory_iterator(tree.path())) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const auto format = plugin_entry_format(path);
        const auto found = scanned.find(path);
        // ASSERT ends the test on a mismatch; going on with a format but no scanned entry would
        // dereference the end iterator.
        ASSERT_EQ(format.has_value(), found != scanned.end());
        if (format) {
            EXPECT_EQ(*format, found->second);
        }
    }
    EXPECT_FALSE(plugin_entry_format(tree.path("Missing.vst3")));
    EXPECT_FALSE(plugin_entry_format(tree.path("C.vst3/Contents/x86_64-linux/C.so")));
    EXPECT_FALSE(plugin_entry_format("B.vst3"));
}

} // namespace
} // namespace vireloup
