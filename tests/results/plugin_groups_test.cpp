#include "results/plugin_groups.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;

ResultRow row(std::string name, std::string format, RowStatus status = RowStatus::Unused,
              std::string vendor = "")
{
    ResultRow made;
    made.name = std::move(name);
    made.format = std::move(format);
    made.status = status;
    made.vendor = std::move(vendor);
    made.path = "/p/" + made.name + "." + made.format;
    finish_row(made);
    return made;
}

TEST(PluginGroups, KeyDropsFormatArchitectureAndVendorWords)
{
    const struct {
        const char* name;
        const char* vendor;
        const char* key;
    } cases[] = {
        {"ProQ3_x64_", "", "proq3"},
        {"Pro-Q 3", "FabFilter", "proq3"},
        {"FabFilter Pro-Q 3", "FabFilter", "proq3"},
        {"Serum_x64", "Xfer Records", "serum"},
        {"Serum (VST3)", "", "serum"},
        {"Kontakt 7 x86_64", "", "kontakt7"},
        {"ValhallaVintageVerb", "", "valhallavintageverb"},
        {"Valhalla VintageVerb", "Valhalla DSP, LLC", "valhallavintageverb"},
        {"FabFilter", "FabFilter", "fabfilter"}, // the vendor alone stays
        {"Échelle", "", "échelle"},              // non-ASCII letters count
        {"x64", "", ""},
        {"---", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin_key(row(c.name, "vst2", RowStatus::Unused, c.vendor)), c.key) << c.name;
    }
}

TEST(PluginGroups, FilesOfOnePluginStandTogetherInAnyOrder)
{
    const std::vector<ResultRow> rows = {
        row("ProQ3_x64_", "vst2"),                                       // 0
        row("Alpha", "vst3", RowStatus::Used),                           // 1
        row("Pro-Q 3", "vst3", RowStatus::Used, "FabFilter"),            // 2
        row("---", "vst2"),                                              // 3: no key, alone
        row("Pro-Q 3", "clap", RowStatus::Unused, "FabFilter"),          // 4
        row("___", "vst2"),                                              // 5: no key, alone
        row("FabFilter Pro-Q 3", "au", RowStatus::Missing, "FabFilter"), // 6
    };
    const PluginGroups groups = group_plugins(rows);
    EXPECT_EQ(groups.group_of[0], groups.group_of[2]);
    EXPECT_EQ(groups.group_of[0], groups.group_of[4]);
    EXPECT_EQ(groups.group_of[0], groups.group_of[6]);
    EXPECT_NE(groups.group_of[3], groups.group_of[5]);
    EXPECT_THAT(groups.members[groups.group_of[0]], ElementsAre(0u, 2u, 4u, 6u));

    EXPECT_EQ(same_plugin_text(rows, groups, 2), "vst2 unused, clap unused, au missing");
    EXPECT_EQ(same_plugin_text(rows, groups, 1), "");

    // Grouped: each group at its first row's place, in the given order
    // among themselves; rows the order leaves out (a filter) stay out.
    EXPECT_THAT(grouped_order(std::vector<std::size_t>{1, 4, 3, 0, 5, 2, 6}, groups),
                ElementsAre(1u, 4u, 0u, 2u, 6u, 3u, 5u));
    EXPECT_THAT(grouped_order(std::vector<std::size_t>{6, 1, 2}, groups), ElementsAre(6u, 2u, 1u));
    EXPECT_THAT(grouped_order(std::vector<std::size_t>{}, groups), ElementsAre());

    // The "Same plug-in" column's order: by key, then format; descending the exact reverse.
    const std::vector<std::size_t> ascending = rows_by_group(rows, groups, false);
    EXPECT_THAT(ascending, ElementsAre(3u, 5u, 1u, 6u, 4u, 0u, 2u));
    std::vector<std::size_t> descending = rows_by_group(rows, groups, true);
    std::ranges::reverse(descending);
    EXPECT_EQ(descending, ascending);
}

} // namespace
} // namespace vireloup
