#include "results/usage_rows.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;

CachedFile cached(std::string key, std::string display_name)
{
    CachedFile file;
    file.key = std::move(key);
    if (!display_name.empty()) {
        CachedPlugin plugin;
        plugin.display_name = std::move(display_name);
        file.plugins.push_back(std::move(plugin));
    }
    return file;
}

TEST(UsageRows, InstalledEntriesThenMissingWithVendorsUsesAndRules)
{
    PluginUsage usage;
    usage.plugins = {
        {{PluginFormat::Vst3, "Pro-Q 3.vst3", "/vst3/Pro-Q 3.vst3", {}, {}},
         {{"/a.rpp", 4, MatchRule::Identifier},
          {"/a.rpp", 9, MatchRule::FileName},
          {"/b.rpp", 2, MatchRule::Name}}},
        {{PluginFormat::Vst2, "Pro-Q 3.dll", "/vst/Pro-Q 3.dll", {}, {}}, {}},
        {{PluginFormat::Clap, "Odd.clap", "/clap/Odd.clap", {}, {}}, {}},
    };
    usage.missing = {{"VST3i: Pianoteq 8 (Modartt) (1->5ch)",
                      "vst3",
                      "Pianoteq 8.vst3",
                      {{"/a.rpp", {7}}, {"/c.rpp", {1, 3}}}},
                     {"", "vst2", "Nameless.dll", {{"/b.rpp", {5}}}}};
    usage.installed_elsewhere = {
        {"VST: ReaEQ (Cockos)", "vst2", "reaeq.dll", "reaeq.dll", {{"/b.rpp", {8}}}}};
    PluginCache cache;
    // The cache's key is the mangled file name, whatever its letters' case.
    cache.files = {cached("pro_q_3.vst3", "Pro-Q 3 (FabFilter)"),
                   cached("Pro_Q_3.dll", "Pro-Q 3 (FabFilter)"), cached("Odd.clap", "")};

    std::vector<ResultRow> rows = rows_from_usage(usage, cache);
    ASSERT_EQ(rows.size(), 6u);

    EXPECT_EQ(rows[0].status, RowStatus::Used);
    EXPECT_EQ(rows[0].name, "Pro-Q 3");
    EXPECT_EQ(rows[0].format, "vst3");
    EXPECT_EQ(rows[0].vendor, "FabFilter");
    EXPECT_EQ(rows[0].path, "/vst3/Pro-Q 3.vst3");
    EXPECT_EQ(rows[0].projects, 2u);
    EXPECT_THAT(rows[0].uses,
                ElementsAre(RowUse{"/a.rpp", 4, MatchRule::Identifier},
                            RowUse{"/a.rpp", 9, MatchRule::FileName}, RowUse{"/b.rpp", 2, MatchRule::Name}));

    EXPECT_EQ(rows[1].status, RowStatus::Unused);
    EXPECT_EQ(rows[1].vendor, "FabFilter");
    EXPECT_EQ(rows[1].projects, 0u);
    EXPECT_EQ(rows[2].vendor, "") << "a cached file with no plug-in";

    EXPECT_EQ(rows[3].status, RowStatus::Elsewhere);
    EXPECT_EQ(rows[3].name, "ReaEQ");
    EXPECT_EQ(rows[3].vendor, "Cockos");
    EXPECT_EQ(rows[3].file, "reaeq.dll");
    EXPECT_THAT(rows[3].uses, ElementsAre(RowUse{"/b.rpp", 8, {}}));
    rows.erase(rows.begin() + 3);

    EXPECT_EQ(rows[3].status, RowStatus::Missing);
    EXPECT_EQ(rows[3].name, "Pianoteq 8");
    EXPECT_EQ(rows[3].vendor, "Modartt");
    EXPECT_EQ(rows[3].path, "");
    EXPECT_EQ(rows[3].file, "Pianoteq 8.vst3");
    EXPECT_EQ(rows[3].projects, 2u);
    EXPECT_THAT(rows[3].uses,
                ElementsAre(RowUse{"/a.rpp", 7, {}}, RowUse{"/c.rpp", 1, {}}, RowUse{"/c.rpp", 3, {}}));
    EXPECT_EQ(rows[4].name, "Nameless") << "no description: the file's stem";

    EXPECT_EQ(rows[0].search_text, "pro-q 3\nfabfilter\n/vst3/pro-q 3.vst3");
    EXPECT_EQ(rows[3].search_text, "pianoteq 8\nmodartt\npianoteq 8.vst3");
}

CachedPlugin plugin(std::string display_name, std::optional<std::string> shell_id = std::nullopt)
{
    CachedPlugin made;
    made.display_name = std::move(display_name);
    made.shell_id = std::move(shell_id);
    return made;
}

FxReference reference(std::size_t line, std::string description, std::optional<std::string> shell_id = {})
{
    FxReference made;
    made.line = line;
    made.tag = "VST";
    made.description = std::move(description);
    made.shell_id = std::move(shell_id);
    return made;
}

TEST(UsageRows, DisplayNamesFromTheCacheAndWhatAShellHolds)
{
    PluginUsage usage;
    usage.plugins = {
        {{PluginFormat::Vst2, "ProQ3_x64_.dll", "/vst/ProQ3_x64_.dll", {}, {}}, {}},
        {{PluginFormat::Vst2, "WaveShell1-VST 14.0_x64.dll", "/vst/WaveShell1-VST 14.0_x64.dll", {}, {}},
         {{"/a.rpp", 3, MatchRule::Identifier},
          {"/a.rpp", 5, MatchRule::Identifier},
          {"/b.rpp", 2, MatchRule::FileName},
          {"/b.rpp", 9, MatchRule::FileName}}}, // no such line among the references: counted nowhere
        {{PluginFormat::Vst3, "Serum.vst3", "/vst3/Serum.vst3", {}, {}}, {}},
        {{PluginFormat::Vst2, "Unknown.dll", "/vst/Unknown.dll", {}, {}}, {}},
    };
    PluginCache cache;
    CachedFile proq;
    proq.key = "ProQ3_x64_.dll";
    proq.plugins = {plugin("FabFilter Pro-Q 3 (FabFilter)")};
    CachedFile shell;
    shell.key = "WaveShell1_VST_14.0_x64.dll";
    shell.shell = true;
    shell.plugins = {plugin("C6 (Waves)", "1"), plugin("H-Reverb (Waves)", "2"), plugin("L2 (Waves)", "3")};
    CachedFile serum; // an instrument and its effect: one name, no shell
    serum.key = "Serum.vst3";
    serum.plugins = {plugin("Serum (Xfer Records)"), plugin("serum (Xfer Records)")};
    cache.files = {proq, shell, serum};
    const std::vector<ProjectReferences> projects = {
        {"/a.rpp", {reference(3, "VST: C6 (Waves)", "1"), reference(5, "VST: C6 Stereo (Waves)", "1")}},
        {"/b.rpp", {reference(2, "VST: L2 (Waves)")}}, // no shell ID: by its name
    };

    const std::vector<ResultRow> rows = rows_from_usage(usage, cache, projects);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "FabFilter Pro-Q 3");
    EXPECT_EQ(rows[0].vendor, "FabFilter");
    EXPECT_EQ(rows[0].file, "ProQ3_x64_.dll");
    EXPECT_EQ(rows[0].name_key, "fabfilter pro-q 3");
    EXPECT_THAT(rows[0].shell, ElementsAre());

    EXPECT_EQ(rows[1].name, "WaveShell1-VST 14.0_x64") << "a shell keeps its file's name";
    EXPECT_EQ(rows[1].vendor, "Waves");
    EXPECT_THAT(rows[1].shell, ElementsAre(ShellPlugin{"C6 (Waves)", 2}, ShellPlugin{"H-Reverb (Waves)", 0},
                                           ShellPlugin{"L2 (Waves)", 1}));

    EXPECT_EQ(rows[2].name, "Serum");
    EXPECT_THAT(rows[2].shell, ElementsAre());
    EXPECT_EQ(rows[3].name, "Unknown") << "not in the cache: the stem";

    // Without the projects' lines a shell still lists what it holds.
    EXPECT_THAT(rows_from_usage(usage, cache)[1].shell,
                ElementsAre(ShellPlugin{"C6 (Waves)", 0}, ShellPlugin{"H-Reverb (Waves)", 0},
                            ShellPlugin{"L2 (Waves)", 0}));
}

TEST(UsageRows, NamesModeRowPerInventoryEntryUsedByNormalisedName)
{
    PluginInventory inventory;
    inventory.insert_or_assign("ReaEQ", {"ReaEQ.dll", "/vst/ReaEQ.dll"});
    inventory.insert_or_assign("Surge XT", {"Surge XT.vst3", "/vst3/Surge XT.vst3"});
    inventory.insert_or_assign("Dexed", {"Dexed.vst", "/vst/Dexed.vst"});
    AnalyzedPlugins analyzed;
    analyzed.insert_or_assign("/one.rpp", {"surge-xt", "ReaEQ"});
    analyzed.insert_or_assign("/two.rpp", {"SURGE XT", "Surge XT"}); // one project, however many spellings
    analyzed.insert_or_assign("/three.rpp", {});

    const std::vector<ResultRow> rows = rows_from_names(inventory, analyzed);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "ReaEQ");
    EXPECT_EQ(rows[0].format, "vst2");
    EXPECT_EQ(rows[0].status, RowStatus::Used);
    EXPECT_THAT(rows[0].uses, ElementsAre(RowUse{"/one.rpp", 0, {}}));
    EXPECT_EQ(rows[1].format, "vst3");
    EXPECT_EQ(rows[1].projects, 2u);
    EXPECT_THAT(rows[1].uses, ElementsAre(RowUse{"/one.rpp", 0, {}}, RowUse{"/two.rpp", 0, {}}));
    EXPECT_EQ(rows[2].status, RowStatus::Unused);
    EXPECT_EQ(rows[2].format, "vst2");
    EXPECT_EQ(rows[2].path, "/vst/Dexed.vst");
}

} // namespace
} // namespace vireloup
