#include "results/row_order.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

ResultRow row(RowStatus status, std::string name, std::string vendor, std::string path,
              std::optional<std::uint64_t> size, std::size_t uses, std::optional<std::int64_t> last_used,
              std::string format = "vst3")
{
    ResultRow made;
    made.status = status;
    made.name = std::move(name);
    made.vendor = std::move(vendor);
    made.path = std::move(path);
    made.format = std::move(format);
    made.size = size;
    for (std::size_t i = 0; i < uses; ++i) {
        made.uses.push_back({"/p/" + std::to_string(i) + ".rpp", 1, std::nullopt});
    }
    made.last_used = last_used;
    if (made.path.empty()) {
        made.file = made.name + ".dll";
    }
    finish_row(made);
    return made;
}

// Five rows whose every column orders them differently.
std::vector<ResultRow> sample()
{
    return {
        row(RowStatus::Used, "delta", "Zeta Audio", "/b/delta.vst3", 9'000, 3, 300, "clap"),
        row(RowStatus::Unused, "Alpha", "", "/c/Alpha.vst3", 50, 0, std::nullopt),
        row(RowStatus::Missing, "charlie", "Äther", "", std::nullopt, 1, 100, "vst2"),
        row(RowStatus::Unused, "Bravo", "acme", "/a/Bravo.dll", 700, 0, std::nullopt, "vst2"),
        row(RowStatus::Used, "Échelle", "Acme", "/d/Échelle.lv2", 50, 1, 200, "lv2"),
    };
}

std::vector<std::string> names(const std::vector<ResultRow>& rows, const std::vector<std::size_t>& order)
{
    std::vector<std::string> found;
    for (const std::size_t index : order) {
        found.push_back(rows[index].name);
    }
    return found;
}

TEST(RowOrder, EveryColumnSortsByItsOwnKeyThenByName)
{
    const auto rows = sample();
    const struct {
        RowColumn column;
        std::vector<std::string> ascending;
    } cases[] = {
        {RowColumn::Status, {"Alpha", "Bravo", "delta", "Échelle", "charlie"}},
        {RowColumn::Name, {"Alpha", "Bravo", "charlie", "delta", "Échelle"}}, // case ignored
        {RowColumn::Format, {"delta", "Échelle", "Bravo", "charlie", "Alpha"}},
        // Empty vendor first; "acme" and "Acme" tie and go by name.
        {RowColumn::Vendor, {"Alpha", "Bravo", "Échelle", "delta", "charlie"}},
        // By bytes, not by text ("9.0 kB" < "50 B" as text); unknown first.
        {RowColumn::Size, {"charlie", "Alpha", "Échelle", "Bravo", "delta"}},
        {RowColumn::Projects, {"Alpha", "Bravo", "charlie", "Échelle", "delta"}},
        {RowColumn::LastUsed, {"Alpha", "Bravo", "charlie", "Échelle", "delta"}},
        // A missing row sorts by what its line asks for.
        {RowColumn::Path, {"Bravo", "delta", "Alpha", "Échelle", "charlie"}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(names(rows, sorted_rows(rows, c.column, false)), ElementsAreArray(c.ascending))
            << static_cast<int>(c.column);
        std::vector<std::string> descending = c.ascending;
        std::ranges::reverse(descending);
        EXPECT_THAT(names(rows, sorted_rows(rows, c.column, true)), ElementsAreArray(descending))
            << static_cast<int>(c.column);
    }
}

TEST(RowOrder, EqualRowsInAColumnKeepOneOrderWhateverTheirInputOrder)
{
    auto rows = sample();
    const auto before = names(rows, sorted_rows(rows, RowColumn::Size, false));
    std::ranges::reverse(rows);
    EXPECT_EQ(names(rows, sorted_rows(rows, RowColumn::Size, false)), before);
}

TEST(RowFilter, TypedTextIsFoundInNameVendorOrPathCaseIgnored)
{
    const auto rows = sample();
    const std::vector<std::size_t> all = {0, 1, 2, 3, 4};
    const struct {
        const char* typed;
        std::vector<std::string> shown;
    } cases[] = {
        {"", {"delta", "Alpha", "charlie", "Bravo", "Échelle"}},
        {"ALPHA", {"Alpha"}},
        {"acme", {"Bravo", "Échelle"}}, // vendor, either case
        {"ÄTHER", {"charlie"}},         // beyond ASCII
        {"éch", {"Échelle"}},
        {"/a/", {"Bravo"}},           // path
        {"charlie.dll", {"charlie"}}, // a missing row's file
        {"vst3", {"delta", "Alpha"}}, // in the path, not the format column
        {"alpha\nacme", {}},          // never across two fields
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(names(rows, filter_rows(rows, all, make_row_filter(c.typed))), ElementsAreArray(c.shown))
            << c.typed;
    }
}

TEST(RowFilter, StatusesAndTextTogetherKeepTheGivenOrder)
{
    const auto rows = sample();
    RowFilter filter = make_row_filter("a");
    filter.statuses[static_cast<int>(RowStatus::Used)] = false;
    filter.statuses[static_cast<int>(RowStatus::Missing)] = false;
    const std::vector<std::size_t> order = {4, 3, 2, 1, 0};
    EXPECT_THAT(names(rows, filter_rows(rows, order, filter)), ElementsAre("Bravo", "Alpha"));
}

} // namespace
} // namespace vireloup
