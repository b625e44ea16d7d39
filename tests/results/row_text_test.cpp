#include "results/row_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vireloup {
namespace {

TEST(RowText, SizesInDecimalUnitsWithOneDecimal)
{
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 kB"},
        {1250, "1.2 kB"}, // an exact tie goes to the even digit
        {1350, "1.4 kB"},
        {999'949, "999.9 kB"},
        {999'950, "1.0 MB"}, // never "1000.0 kB"
        {38'400'000'000, "38.4 GB"},
        {41'049'999'999, "41.0 GB"},
        {std::numeric_limits<std::uint64_t>::max(), "18.4 EB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
    }
}

TEST(RowText, CountsGroupedByThree)
{
    EXPECT_EQ(count_text(0), "0");
    EXPECT_EQ(count_text(999), "999");
    EXPECT_EQ(count_text(1000), "1,000");
    EXPECT_EQ(count_text(1232), "1,232");
    EXPECT_EQ(count_text(1'234'567), "1,234,567");
}

TEST(RowText, DatesOfUseAreUtcCalendarDates)
{
    const struct {
        std::int64_t seconds;
        const char* date;
    } cases[] = {
        {0, "1970-01-01"},
        {86'399, "1970-01-01"},
        {86'400, "1970-01-02"},
        {-1, "1969-12-31"},
        {-86'401, "1969-12-30"},
        {951'782'400, "2000-02-29"},   // a leap day of a century divisible by 400
        {4'107'542'400, "2100-03-01"}, // 2100 has no 29 February
        {1'741'356'309, "2025-03-07"},
        {253'402'300'799, "9999-12-31"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso_date(c.seconds), c.date) << c.seconds;
    }
}

ResultRow row(RowStatus status, std::optional<std::uint64_t> size)
{
    ResultRow made;
    made.status = status;
    made.size = size;
    return made;
}

TEST(RowText, SummaryCountsUnusedInstalledRowsAndTheirBytes)
{
    const std::vector<ResultRow> rows = {
        row(RowStatus::Unused, 38'000'000'000),
        row(RowStatus::Unused, 400'000'000),
        row(RowStatus::Unused, std::nullopt), // not measured yet: counted, no bytes
        row(RowStatus::Used, 2'600'000'000),
        row(RowStatus::Missing, 5'000'000'000), // no installed entry: neither
    };
    EXPECT_EQ(summary_text(rows), "3 unused plug-ins, 38.4 GB of 41.0 GB");
    EXPECT_EQ(summary_text(std::span(rows).subspan(3)), "0 unused plug-ins, 0 B of 2.6 GB");
    EXPECT_EQ(summary_text(std::span(rows).subspan(1, 1)), "1 unused plug-in, 400.0 MB of 400.0 MB");
}

TEST(RowText, ShownAndSelectedCountTheirRowsAndTheInstalledOnesBytes)
{
    std::vector<ResultRow> rows = {
        row(RowStatus::Unused, 2'000'000'000), row(RowStatus::Used, 100'000'000),
        row(RowStatus::Unused, std::nullopt), // not measured yet: counted, no bytes
        row(RowStatus::Missing, std::nullopt)};
    rows[0].path = "/a";
    rows[1].path = "/b";
    rows[2].path = "/c";
    const struct {
        std::vector<std::size_t> indices;
        const char* shown;
        const char* selected;
    } cases[] = {
        {{0, 1, 2, 3}, "4 of 4 shown, 2.1 GB", "4 selected, 2.1 GB"},
        {{1, 3}, "2 of 4 shown, 100.0 MB", "2 selected, 100.0 MB"},
        {{3}, "1 of 4 shown, 0 B", "1 selected, 0 B"},
        {{}, "0 of 4 shown, 0 B", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_text(rows, c.indices), c.shown);
        EXPECT_EQ(selection_text(rows, c.indices), c.selected);
    }
    std::vector<ResultRow> many(1392);
    std::vector<std::size_t> some(312);
    EXPECT_EQ(shown_text(many, some), "312 of 1,392 shown, 0 B");
}

} // namespace
} // namespace vireloup
