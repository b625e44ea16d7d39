/*
 * Checks how a file name gives an entry kind, how a kind maps to a format, and how the ids and
 * names of audio classes are read from module info text. Names, platforms and JSON are passed in
 * as values, so the tests need no files.
 */
#include "inventory/plugin_entry_rules.hpp"
#include "inventory/vst3_module_info.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace vireloup {
namespace {

using ::testing::ElementsAre;

TEST(EntryKindTest, TheExtensionDecidesAsThePlatformMatchesPatterns)
{
    using Kind = std::optional<EntryKind>;
    // Only the last extension counts: reaverb.vst.so is a So, and a name ending in .vst3.vst is a
    // Vst. A .dylib needs .vst before it, so libjuce.dylib is nothing. A .dll is recognised on
    // Linux too.
    const std::vector<std::tuple<std::string, Platform, Kind>> cases{
        {"Serum_x64.dll", Platform::Linux, EntryKind::Dll},
        {"reaverb.vst.so", Platform::Linux, EntryKind::So},
        {"libfoo.so.1", Platform::Linux, std::nullopt},
        {"reaeq.vst.dylib", Platform::MacOS, EntryKind::VstDylib},
        {"libjuce.dylib", Platform::MacOS, std::nullopt},
        {"Old.vst", Platform::MacOS, EntryKind::Vst},
        {"FANTASTIC_MINI_KEYS.vst3.vst", Platform::MacOS, EntryKind::Vst},
        {"FabFilter Pro-Q 3.vst3", Platform::Linux, EntryKind::Vst3},
        {"Surge XT.clap", Platform::Linux, EntryKind::Clap},
        {"Dragonfly.lv2", Platform::Linux, EntryKind::Lv2},
        {"Thing.component", Platform::MacOS, EntryKind::Component},
        // The plug-in folders in a home folder are no bundles.
        {".vst3", Platform::Linux, std::nullopt},
        {".lv2", Platform::Linux, std::nullopt},
        {".clap", Platform::Linux, std::nullopt},
        {".vst", Platform::Linux, std::nullopt},
        // Letter case counts on Windows only.
        {"LOUD.VST3", Platform::Windows, EntryKind::Vst3},
        {"LOUD.VST3", Platform::Linux, std::nullopt},
        {"LOUD.VST3", Platform::MacOS, std::nullopt},
        {"Echo.DLL", Platform::Windows, EntryKind::Dll},
        {"Echo.Clap", Platform::Windows, EntryKind::Clap},
        {"Echo.Clap", Platform::Linux, std::nullopt},
        {"notes.txt", Platform::Windows, std::nullopt},
    };
    for (const auto& [name, platform, kind] : cases) {
        EXPECT_EQ(entry_kind_of(name, platform), kind) << name << " on " << static_cast<int>(platform);
    }
}

TEST(EntryKindTest, FormatsAndBundles)
{
    // Several kinds share one format, so the format alone does not tell a single file from a
    // bundle.
    EXPECT_EQ(format_of(EntryKind::So), PluginFormat::Vst2);
    EXPECT_EQ(format_of(EntryKind::VstDylib), PluginFormat::Vst2);
    EXPECT_EQ(format_of(EntryKind::Component), PluginFormat::Au);
    EXPECT_EQ(plugin_format_name(PluginFormat::Lv2), "lv2");
    EXPECT_EQ(plugin_format_name(PluginFormat::Au), "au");
    EXPECT_TRUE(is_bundle_kind(EntryKind::Lv2));
    EXPECT_FALSE(is_bundle_kind(EntryKind::So));
    EXPECT_FALSE(is_bundle_kind(EntryKind::Dll));
}

TEST(ModuleInfoTest, ClassIdsAreNormalised)
{
    // The normal form is 32 upper-case hex digits, with braces and hyphens dropped before
    // counting. 31 digits, 33 digits or a G give nullopt rather than a padded or shortened id.
    EXPECT_EQ(normalised_class_id("72c4db717a4d459ab97e51745d84b39d"), "72C4DB717A4D459AB97E51745D84B39D");
    EXPECT_EQ(normalised_class_id("{72C4DB71-7A4D-459A-B97E-51745D84B39D}"),
              "72C4DB717A4D459AB97E51745D84B39D");
    EXPECT_EQ(normalised_class_id("72C4DB717A4D459AB97E51745D84B39"), std::nullopt);
    EXPECT_EQ(normalised_class_id("72C4DB717A4D459AB97E51745D84B39DA"), std::nullopt);
    EXPECT_EQ(normalised_class_id("G2C4DB717A4D459AB97E51745D84B39D"), std::nullopt);
    EXPECT_EQ(normalised_class_id(""), std::nullopt);
}

TEST(ModuleInfoTest, AudioClassesOfTheSdksJson5)
{
    // The text uses what JSON5 allows and strict JSON does not: both comment styles and trailing
    // commas. Comment marks and a bracket inside strings must be left alone. In the raw literal \"
    // stays two characters, so the parser sees a real escape.
    const std::string text = R"({
  // written by the SDK's tool
  "Name": "Twin, the /* odd */ // name",
  "Factory Info": { "Vendor": "Acme", "Flags": { "Unicode": true, }, },
  "Compatibility": [ { "New": "11111111111111111111111111111111", "Old": [ "2222", ], }, ],
  "Classes": [
    { "CID": "5bf0d3a1a2d24c8e9b1f4a0e9f2b3c4d", "Category": "Audio Module Class", "Name": "Twin A", },
    { "CID": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "Category": "Component Controller Class", "Name": "Twin A ctl" },
    /* a second processor */
    { "CID": "0123456789ABCDEF0123456789ABCDEF", "Category": "Audio Module Class", "Name": "Twin \"B\", ]" },
    { "CID": "not a class id", "Category": "Audio Module Class", "Name": "Broken" },
  ],
})";
    const std::optional<PluginIds> ids = parse_module_info(text);
    ASSERT_TRUE(ids);
    // The controller class is dropped for its category and Broken for its id. A dropped class
    // leaves out its name as well, so ids and names stay aligned by position.
    EXPECT_THAT(ids->ids,
                ElementsAre("5BF0D3A1A2D24C8E9B1F4A0E9F2B3C4D", "0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_THAT(ids->names, ElementsAre("Twin A", "Twin \"B\", ]"));
}

TEST(ModuleInfoTest, WhatIsNoModuleInfo)
{
    // nullopt stands for text that does not parse or whose top level is no object. An object
    // without a usable Classes array is accepted and gives empty PluginIds.
    EXPECT_EQ(parse_module_info(""), std::nullopt);
    EXPECT_EQ(parse_module_info("{ \"Classes\": [ "), std::nullopt);
    EXPECT_EQ(parse_module_info("[1, 2]"), std::nullopt);
    EXPECT_EQ(parse_module_info("{ \"Name\": \"x\" }"), PluginIds{});
    EXPECT_EQ(parse_module_info("{ \"Classes\": { \"CID\": 1 } }"), PluginIds{});
}

} // namespace
} // namespace vireloup
