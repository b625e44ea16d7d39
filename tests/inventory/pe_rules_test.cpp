#include "c_library.hpp"
#include "crafted_elf.hpp"
#include "crafted_pe.hpp"
#include "inventory/all_formats_scan.hpp"
#include "inventory/pe_rules.hpp"
#include "inventory/plugin_inventory.hpp"
#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vireloup {
namespace {

using testing::crafted_pe;
using testing::CraftedPe;

struct PeCase {
    const char* what;
    std::function<void(CraftedPe&)> change;
    bool plugin;
};

void PrintTo(const PeCase& c, std::ostream* out)
{
    *out << c.what;
}

class PeExports : public ::testing::TestWithParam<PeCase> {};

TEST_P(PeExports, FindsTheEntryPointsAsTheLoaderDoes)
{
    CraftedPe pe;
    GetParam().change(pe);
    EXPECT_EQ(pe_exports_vst2_entry(crafted_pe(pe)), GetParam().plugin);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeExports,
    ::testing::Values(
        PeCase{"VSTPluginMain, PE32+", [](CraftedPe&) {}, true},
        PeCase{"main, PE32",
               [](CraftedPe& pe) {
                   pe.names = {"main"};
                   pe.wide = false;
               },
               true},
        PeCase{"VSTMain", [](CraftedPe& pe) { pe.names = {"VSTMain"}; }, true},
        PeCase{"among other names, sorted",
               [](CraftedPe& pe) {
                   pe.names = {"AEffect", "DllMain", "GetPluginFactory", "VSTPluginMain", "zeta"};
               },
               true},
        PeCase{"a support library's names only",
               [](CraftedPe& pe) {
                   pe.names = {"DllGetVersion", "GetPluginFactory", "deflate"};
               },
               false},
        PeCase{"a longer name that starts with one",
               [](CraftedPe& pe) {
                   pe.names = {"VSTPluginMainEx", "mainly"};
               },
               false},
        PeCase{"another letter case",
               [](CraftedPe& pe) {
                   pe.names = {"vstpluginmain", "Main"};
               },
               false},
        PeCase{"unsorted names, as the loader's halving misses them",
               [](CraftedPe& pe) {
                   pe.names = {"b", "c", "VSTPluginMain"};
               },
               false},
        PeCase{"not marked as a DLL", [](CraftedPe& pe) { pe.dll = false; }, false},
        PeCase{"the function at address 0", [](CraftedPe& pe) { pe.function_rva = 0; }, false},
        PeCase{"an ordinal past the functions", [](CraftedPe& pe) { pe.ordinal_shift = 1; }, false},
        PeCase{"no names", [](CraftedPe& pe) { pe.name_count_shift = -1; }, false},
        PeCase{"4 billion names, the table past its section",
               [](CraftedPe& pe) { pe.name_count_shift = 0xffff'fff0; }, false},
        PeCase{"the export directory outside every section",
               [](CraftedPe& pe) { pe.export_rva_shift = 0x10'0000; }, false},
        PeCase{"a second, empty section header", [](CraftedPe& pe) { pe.sections = 2; }, true},
        PeCase{"a section table larger than the bound", [](CraftedPe& pe) { pe.sections = 0xffff; }, false}));

// Whatever the file declares, the test reads a few kilobytes: a damaged
// header, a cut file, a name table that claims every address.
TEST(PeExportsHostile, ReadsLittleAndNeverAcceptsADamagedFile)
{
    const std::string good = crafted_pe();
    ASSERT_TRUE(pe_exports_vst2_entry(good));
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(pe_exports_vst2_entry(good.substr(0, size)));
    }
    std::string far_header = good;
    far_header.replace(0x3c, 4, testing::le(0xffff'fff0, 4));
    EXPECT_FALSE(pe_exports_vst2_entry(far_header));
    EXPECT_FALSE(pe_exports_vst2_entry(std::string("MZ") + std::string(100, '\xff')));

    CraftedPe many;
    many.name_count_shift = 0xffff'fff0;
    const std::string huge = crafted_pe(many);
    std::uint64_t requested = 0;
    EXPECT_FALSE(pe_exports_vst2_entry(testing::counting_reader(huge, 1ULL << 40, requested)));
    EXPECT_LT(requested, 8'192U);
}

// Real DLLs as mingw-w64 links them.
TEST(PeExportsBuilt, TellsPluginsFromSupportLibraries)
{
    testing::TempTree tree;
    const std::map<std::string, std::pair<const char*, bool>> sources{
        {"plugin", {"__declspec(dllexport) void *VSTPluginMain(void *h) { return h; }\n", true}},
        {"old", {"__declspec(dllexport) void *VSTMain(void *h) { return h; }\n", true}},
        {"many",
         {"__declspec(dllexport) int a(void) { return 1; }\n__declspec(dllexport) int zz(void) { return 2; "
          "}\n"
          "__declspec(dllexport) void *VSTPluginMain(void *h) { return h; }\n"
          "__declspec(dllexport) int GetPluginFactory(void) { return 3; }\n",
          true}},
        {"support", {"__declspec(dllexport) int DllGetVersion(void *v) { return v != 0; }\n", false}},
        {"none", {"int hidden(void) { return 0; }\n", false}},
    };
    for (const auto& [name, source] : sources) {
        const auto bytes = testing::build_windows_dll(tree.path(name + ".dll"), source.first);
        if (!bytes) {
            GTEST_SKIP() << "no x86_64-w64-mingw32-gcc to build DLLs";
        }
        EXPECT_EQ(pe_exports_vst2_entry(*bytes), source.second) << name;
    }
}

// The files mode counts a DLL by its exports, the names mode by its name
// and size: FL Studio's own effects built as VST2 DLLs, and a vendor's large
// support library beside its plug-in, are where the two differ.
TEST(PeExportsScan, TheFilesModeTestsExportsTheNamesModeNamesAndSizes)
{
    testing::TempTree tree;
    tree.plugin_dll("VST/Fruity Bass Boost.dll"); // "boost": a library by its name
    tree.plugin_dll("VST/Synth.dll");
    CraftedPe support;
    support.names = {"DllGetVersion", "ProtectionCheck"};
    tree.file_of_size("VST/Vendor Support.dll", 700'000, {{0, crafted_pe(support)}});
    tree.file_of_size("VST/Tiny.dll", 2'000, {{0, crafted_pe()}}); // below the names mode's size
    tree.file("VST/Text.dll", "MZ but no more");

    std::vector<std::string> files_mode;
    for (const InstalledPlugin& plugin : scan_all_formats({tree.path("VST")})) {
        files_mode.push_back(plugin.file);
    }
    std::ranges::sort(files_mode);
    EXPECT_EQ(files_mode, (std::vector<std::string>{"Fruity Bass Boost.dll", "Synth.dll", "Tiny.dll"}));

    std::vector<std::string> names_mode;
    for (const auto& [stem, info] : get_plugin_files_from_folders({tree.path("VST")})) {
        names_mode.push_back(info.file);
    }
    std::ranges::sort(names_mode);
    EXPECT_EQ(names_mode, (std::vector<std::string>{"Synth.dll", "Vendor Support.dll"}));
}

} // namespace
} // namespace vireloup
