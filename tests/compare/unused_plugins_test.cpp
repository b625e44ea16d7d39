#include "compare/unused_plugins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

PluginInventory inventory_of(const std::vector<std::string>& names)
{
    PluginInventory inventory;
    for (const auto& name : names) {
        inventory.insert_or_assign(name, {name + ".vst3", "/plugins/" + name + ".vst3"});
    }
    return inventory;
}

std::vector<std::string> names_of(const std::vector<UnusedPlugin>& unused)
{
    std::vector<std::string> names;
    for (const auto& plugin : unused) {
        names.push_back(plugin.name);
    }
    return names;
}

TEST(NormalizePluginName, KeepsOnlyLowerCaseLettersAndDigits)
{
    const struct {
        const char* name;
        const char* normalized;
    } cases[] = {
        {"Tide EQ 3", "tideeq3"},
        {"Northfield Tide EQ 3", "northfieldtideeq3"},
        {"lumen_x64", "lumenx64"},
        {"Cedar-Room", "cedarroom"},
        {"cedar room", "cedarroom"},
        {"REVERB", "reverb"},
        {"X-32 (mono)", "x32mono"},
        {"A.B.C", "abc"},
        {"Caf\u00E9 Delay", "cafdelay"},
        {"Comp\u00B2", "comp"},
        {"\u0130nfinity", "infinity"}, // capital I with dot leaves i
        {"\u212A-Filter", "kfilter"},  // Kelvin sign leaves k
        {"\u0421\u0438\u043D\u0442\u0435\u0437", ""},
        {"\uFF26\uFF55\uFF4C\uFF4C", ""}, // full-width letters are dropped
        {"\u0661\u0662 Band", "band"},    // Arabic-Indic digits are dropped
        {"\uFB01lter", "lter"},           // the ligature is no pair of ASCII letters
        {"Tab\tand\u00A0no-break\u3000space", "tabandnobreakspace"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_plugin_name(c.name), c.normalized) << c.name;
    }
}

TEST(FindUnusedPlugins, MatchesOnlyEqualNormalisedNames)
{
    const struct {
        const char* used;
        const char* installed;
        bool unused;
    } cases[] = {
        {"Tide EQ 3", "Northfield Tide EQ 3", true},
        {"Lumen", "lumen_x64", true},
        {"Cedar-Room", "cedar room", false},
        {"REVERB", "Reverb", false},
        {"X-32 (mono)", "x32mono", false},
        {"A.B.C", "abc", false},
        {"Caf\u00E9 Delay", "Cafe Delay", true},
        {"Comp\u00B2", "comp2", true},
        {"\u0130nfinity", "Infinity", false},
        {"\u0421\u0438\u043D\u0442\u0435\u0437", "\uFF26\uFF55\uFF4C\uFF4C", false}, // both empty
    };
    for (const auto& c : cases) {
        const auto unused = find_unused_plugins({c.used}, inventory_of({c.installed}));
        EXPECT_EQ(unused.size(), c.unused ? 1U : 0U) << c.used << " / " << c.installed;
    }
}

TEST(FindUnusedPlugins, NameWithNothingLeftIsUnusedWithoutAnotherSuch)
{
    const auto unused = find_unused_plugins({"Reverb"}, inventory_of({"\uFF26\uFF55\uFF4C\uFF4C", "Reverb"}));
    EXPECT_EQ(names_of(unused), std::vector<std::string>{"\uFF26\uFF55\uFF4C\uFF4C"});
}

TEST(FindUnusedPlugins, SortsByLowerCasedNameKeepingInventoryOrderForTies)
{
    const auto unused =
        find_unused_plugins({}, inventory_of({"beta", "ALPHA", "Alpha", "alpha 2", "Zeta", "_Omega",
                                              "\u00E9clair", "alpha-2", "10 Band", "9 Band", "Band"}));
    const std::vector<std::string> expected{"10 Band", "9 Band", "_Omega", "ALPHA", "Alpha",      "alpha 2",
                                            "alpha-2", "Band",   "beta",   "Zeta",  "\u00E9clair"};
    EXPECT_EQ(names_of(unused), expected);

    // Reversed storage order reverses only the tie.
    const auto reversed = find_unused_plugins({}, inventory_of({"Alpha", "ALPHA"}));
    EXPECT_EQ(names_of(reversed), (std::vector<std::string>{"Alpha", "ALPHA"}));
}

TEST(FindUnusedPlugins, SortKeyIsLowerCasedNotNormalised)
{
    // Normalised, the first two would both be "ab"; lower-cased, "a-b" (0x2D) sorts before
    // "a_b" (0x5F). "A\u0130" becomes "ai\u0307", before "aj"; the Kelvin sign becomes "k".
    const auto unused =
        find_unused_plugins({}, inventory_of({"A_B", "A-B", "AJ", "A\u0130", "\u212Aey", "la"}));
    EXPECT_EQ(names_of(unused), (std::vector<std::string>{"A-B", "A_B", "A\u0130", "AJ", "\u212Aey", "la"}));
}

TEST(FindUnusedPlugins, CopiesEveryFieldOfTheEntry)
{
    PluginInventory inventory;
    inventory.insert_or_assign("Delay", {"Delay.dll", "C:\\VST\\Delay.dll"});
    inventory.insert_or_assign("Echo", {"Echo.vst3", "/usr/lib/vst3/Echo.vst3"});
    const auto unused = find_unused_plugins({"echo"}, inventory);
    ASSERT_EQ(unused.size(), 1U);
    EXPECT_EQ(unused[0], (UnusedPlugin{"Delay", "Delay.dll", "C:\\VST\\Delay.dll"}));
}

TEST(FindUnusedPlugins, EmptySides)
{
    EXPECT_EQ(find_unused_plugins({}, inventory_of({"B", "a"})).size(), 2U);
    EXPECT_TRUE(find_unused_plugins({"Anything"}, {}).empty());
    // Used names that nothing installed matches change nothing.
    EXPECT_EQ(names_of(find_unused_plugins({"Nowhere", "Else"}, inventory_of({"B", "a"}))),
              (std::vector<std::string>{"a", "B"}));
}

TEST(ExtractPluginNames, UnitesTheSetsOfAllProjects)
{
    AnalyzedPlugins analyzed;
    analyzed.insert_or_assign("/a.rpp", {"Dup", "Reverb"});
    analyzed.insert_or_assign("/b.rpp", {});
    analyzed.insert_or_assign("/c.rpp", {"dup", "Reverb", "Comp"});
    EXPECT_EQ(extract_plugin_names_from_analyzed(analyzed), (PluginNameSet{"Comp", "Dup", "Reverb", "dup"}));
    EXPECT_TRUE(extract_plugin_names_from_analyzed({}).empty());
}

} // namespace
} // namespace vireloup
