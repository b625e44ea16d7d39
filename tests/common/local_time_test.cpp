/*
 * Pins down the three text forms of a LocalDateTime: file stamp, display date and ISO timestamp.
 * Only the ISO form is also parsed, and it must give back the same value, microseconds included.
 * Parsing accepts just what the formatter writes, so a text has a single valid spelling.
 */
#include "common/local_time.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vireloup {
namespace {

// One moment and its expected texts. The last number of the time is microseconds: 1 is written as
// ".000001".
struct FormatCase {
    LocalDateTime time;
    std::string file_stamp;
    std::string display;
    std::string iso;
};

TEST(LocalTime, FormatsThePatterns)
{
    // The first two differ by a microsecond, which only the ISO form shows. The third would roll
    // over into the year 2000 if fractions were rounded.
    const FormatCase cases[] = {
        {{2025, 3, 7, 14, 5, 9, 0}, "20250307_140509", "03/07/2025 14:05:09", "2025-03-07T14:05:09"},
        {{2025, 3, 7, 14, 5, 9, 1}, "20250307_140509", "03/07/2025 14:05:09", "2025-03-07T14:05:09.000001"},
        {{1999, 12, 31, 23, 59, 59, 999999},
         "19991231_235959",
         "12/31/1999 23:59:59",
         "1999-12-31T23:59:59.999999"},
        {{2024, 2, 29, 0, 0, 0, 120000},
         "20240229_000000",
         "02/29/2024 00:00:00",
         "2024-02-29T00:00:00.120000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(format_file_stamp(c.time), c.file_stamp);
        EXPECT_EQ(format_display_date(c.time), c.display);
        EXPECT_EQ(format_iso_timestamp(c.time), c.iso);
        EXPECT_EQ(parse_iso_timestamp(c.iso), c.time);
    }
}

TEST(LocalTime, ParsingRefusesEveryOtherForm)
{
    const char* refused[] = {
        "",
        "2025-03-07",
        "2025-03-07 14:05:09",    // space instead of T
        "2025-03-07T14:05",       // no seconds
        "2025-03-07T14:05:09.12", // fraction of another length
        "2025-03-07T14:05:09.1234567",
        "2025-03-07T14:05:09.000000", // the writer leaves a zero fraction out
        "2025-03-07T14:05:09Z",       // zone
        "2025-03-07T14:05:09+01:00",
        "2025-3-7T14:05:09",
        "2025-13-07T14:05:09",
        "2025-00-07T14:05:09",
        "2025-02-29T14:05:09", // not a leap year
        "1900-02-29T14:05:09",
        "2025-04-31T14:05:09",
        "2025-03-00T14:05:09",
        "2025-03-07T24:00:00",
        "2025-03-07T14:60:09",
        "2025-03-07T14:05:60",
        "2025-03-07T14:05:09,000001",
        "+025-03-07T14:05:09",
        "2025-03-07T14:05:09.+00001",
    };
    for (const char* text : refused) {
        EXPECT_EQ(parse_iso_timestamp(text), std::nullopt) << text;
    }
    // The counterpart to 1900 in the list above: a century is a leap year only when divisible by
    // 400.
    EXPECT_TRUE(parse_iso_timestamp("2000-02-29T14:05:09").has_value());
}

TEST(LocalTime, SystemClockGivesAValidLocalTime)
{
    const LocalDateTime now = SystemClock{}.now();
    // Whatever the moment, it survives the round trip through the file form.
    EXPECT_EQ(parse_iso_timestamp(format_iso_timestamp(now)), now);
    // The round trip would also hold for a wrong but valid date, so the year is given a lower
    // bound.
    EXPECT_GE(now.year, 2024);
}

} // namespace
} // namespace vireloup
