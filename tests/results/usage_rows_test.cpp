#include "results/usage_rows.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
