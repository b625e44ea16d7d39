#include "project/extract_plugins.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Row {
    const char* tag;       // the letters after '<'
    const char* separator; // between the tag and the opening quote
    const char* description;
    std::vector<std::string> names;
};

// One plug-in block as Reaper writes it, around the given description.
std::string block(const Row& row)
{
    return std::string("  <FXCHAIN\n    <") + row.tag + row.separator + '"' + row.description +
           "\" plugin.dll 0 \"\" 1919247729<56535472656571726561657100000000> \"\"\n"
           "      ZXFyZe9e7l7+7wIAAAAAAAAAAgAAAAAAAAACAAAAAAAAAAIAAAAAAAAAAgAAAAAAAAA=\n    >\n  >\n";
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << '<' << row.tag << "|" << row.description;
}

// "VST: A (x:y)" -> "VST_A_x_y_"; test names allow letters, digits, '_'.
std::string test_name(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::to_string(info.index) + "_";
    for (const char c : std::string(info.param.tag) + "_" + info.param.description) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

class DescriptionTable : public ::testing::TestWithParam<Row> {};

TEST_P(DescriptionTable, GivesTheNamesOfTheBacktrackingSearch)
{
    const Row& row = GetParam();
    const PluginNameSet found = find_plugin_names(block(row));
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), row.names)
        << "<" << row.tag << row.separator << '"' << row.description << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, DescriptionTable,
    ::testing::Values(
        Row{"VST", " ", "VST: BandShaper (Northfield)", {"BandShaper"}},
        Row{"VST", " ", "VST3: Tide EQ 3 (Northfield Audio)", {"Tide EQ 3"}},
        Row{"VST", " ", "VSTi: Lumen (Ostrava Labs) (2->4ch)", {}},
        Row{"VST", " ", "VST3: Foo: Bar (Vendor)", {"Bar"}}, Row{"VST", " ", "VST: A (x:y)", {"y)"}},
        Row{"VST", " ", "VST: Foo:(V)", {"Foo:"}}, Row{"VST", " ", "VST: Foo: (V)", {}},
        Row{"VST", " ", "VST: NoVendor", {"NoVendor"}}, Row{"VST", " ", "VST: Name ", {"Name"}},
        Row{"VST", " ", "VST:   Spaced Name   (V)", {"Spaced Name"}},
        Row{"VST", " ", "VST: A  B (C)", {"A  B"}}, Row{"VST", " ", "VST:Compact(V)", {"Compact"}},
        Row{"VST", " ", "VST: A (B)  ", {}}, Row{"VST", " ", "NoColon (x)", {}},
        Row{"VST", " ", "VST: (Vendor)", {}}, Row{"VST", " ", "VST: Foo) Bar (V)", {"Foo) Bar"}},
        Row{"VST", " ", "VST: Name ()", {}}, Row{"VST", " ", "VST: Foo\nBar (V)", {"Foo\nBar"}},
        Row{"vst3", " ", "vst3: lower (v)", {"lower"}}, Row{"VST2", " ", "VST: Two (V)", {"Two"}},
        Row{"VST", "\n", "VST: NL (V)", {"NL"}}, Row{"VSTi", " ", "VST: X (V)", {}},
        Row{"VST23", " ", "VST: X (V)", {}}, Row{"VST32", " ", "VST: X (V)", {}},
        Row{"VST", "", "VST: X (V)", {}},
        // Beyond the table: case folding, white space outside ASCII, the
        // group's inside holding quotes, names outside ASCII.
        Row{"v\xC5\xBFt", " ", "VST: LongS (V)", {"LongS"}},
        Row{"VST", "\xE3\x80\x80\xC2\x85", "VST:\xC2\xA0Wide\xE2\x80\xA8(V)", {"Wide"}},
        Row{"VST", " ", "VST: Quoted (a\"b)", {"Quoted"}},
        Row{"VST",
            " ",
            "VST: \xC3\x89g\xC3\xA9 \xE2\x80\x94 \xE9\x9F\xB3",
            {"\xC3\x89g\xC3\xA9 \xE2\x80\x94 \xE9\x9F\xB3"}},
        Row{"VST", "\t \r\n", "JS: not a vst : Real Name (V)", {"Real Name"}},
        Row{"VST", " ", "VST: \xE2\x80\x8BZeroWidth\xE2\x80\x8B (V)", {"\xE2\x80\x8BZeroWidth\xE2\x80\x8B"}}),
    test_name);

TEST(FindPluginNames, KeepsNamesThatDifferInCaseApart)
{
    const std::string text = block({"VST", " ", "VST: Dup (V)", {}}) +
                             block({"VST", " ", "VST: Dup (W)", {}}) +
                             block({"VST", " ", "VST: dup (V)", {}});
    EXPECT_THAT(find_plugin_names(text), ElementsAre("Dup", "dup"));
}

TEST(FindPluginNames, FindsNothingInTextWithoutPlugins)
{
    EXPECT_THAT(find_plugin_names(""), IsEmpty());
    EXPECT_THAT(find_plugin_names("<REAPER_PROJECT 0.1 \"7.0\"\n  <JS \"utility/volume\" \"\"\n>\n"),
                IsEmpty());
    EXPECT_THAT(find_plugin_names("<VST"), IsEmpty());
    EXPECT_THAT(find_plugin_names("<VST \""), IsEmpty());
    EXPECT_THAT(find_plugin_names("<VST \"VST: A (x"), IsEmpty());
}

TEST(FindPluginNames, MatchesDoNotOverlap)
{
    // The first description's group runs over the second tag: that tag is
    // inside the first match and is never tried.
    EXPECT_THAT(find_plugin_names(R"x(<VST "VST: A (see <VST "VST: B" here)")x"), ElementsAre("A"));
    // A failed start moves on by one character only.
    EXPECT_THAT(find_plugin_names(R"x(<<VST "VST: B")x"), ElementsAre("B"));
    // The search resumes just after the closing quote.
    EXPECT_THAT(find_plugin_names(R"x(<VST "VST: A"<VST "VST: B")x"), ElementsAre("A", "B"));
}

TEST(FindPluginNames, TriesEarlierColonsWhenTheLastCannotComplete)
{
    // Nothing can follow the last colon, so the name runs from the first one.
    EXPECT_THAT(find_plugin_names(R"x(<VST "VST: Left:" x)x"), ElementsAre("Left:"));
    // No colon completes: the start gives nothing, the next one is found.
    EXPECT_THAT(find_plugin_names(R"x(<VST "a::(:(" <VST "VST: Next")x"), ElementsAre("Next"));
}

// Inputs on which a backtracking engine takes time quadratic in their length
// or gives up at its match limit. The test's time-out guards linearity.
TEST(FindPluginNames, PathologicalInputsEndWithTheRightAnswer)
{
    constexpr std::size_t n = 1'000'000;
    EXPECT_THAT(find_plugin_names("<VST \"" + std::string(n, ':')), IsEmpty());
    // The last colon cannot be followed by a name; the one before it can.
    EXPECT_THAT(find_plugin_names("<VST \"" + std::string(n, ':') + "\""), ElementsAre(":"));
    EXPECT_THAT(find_plugin_names("<VST \"x:" + std::string(n, ' ') + "(V)\""), IsEmpty());
    EXPECT_THAT(find_plugin_names("<VST \"x:y" + std::string(n, ' ') + "(V)\""), ElementsAre("y"));
    EXPECT_THAT(find_plugin_names("<VST \"x:y" + std::string(n, ' ') + "(V) \""), IsEmpty());

    std::string many_starts;
    for (std::size_t i = 0; i < n / 10; ++i) {
        many_starts += "<VST \"a:(";
    }
    EXPECT_THAT(find_plugin_names(many_starts), IsEmpty());
    EXPECT_THAT(find_plugin_names(many_starts + ")\""), IsEmpty());

    std::string colon_runs;
    for (std::size_t i = 0; i < n / 10; ++i) {
        colon_runs += ":(:(  :";
    }
    EXPECT_THAT(find_plugin_names("<VST \"" + colon_runs), IsEmpty());
    EXPECT_THAT(find_plugin_names("<VST \"" + colon_runs + "Last\""), ElementsAre("Last"));
}

} // namespace
} // namespace vireloup
