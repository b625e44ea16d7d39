#include "results/name_vendors.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

FxReference described(std::optional<std::string> description)
{
    FxReference reference;
    reference.tag = "VST";
    reference.description = std::move(description);
    return reference;
}

ResultRow named(std::string name, std::vector<RowUse> uses, std::string vendor = "")
{
    ResultRow row;
    row.name = std::move(name);
    row.vendor = std::move(vendor);
    row.uses = std::move(uses);
    finish_row(row);
    return row;
}

TEST(NameVendors, TheProjectsDescriptionsNameTheVendorsOfTheRowsTheyName)
{
    std::unordered_map<std::string, std::string> vendors;
    add_description_vendors(
        std::vector<FxReference>{
            described("VST: ReaComp (Cockos)"), described("VST3: Pro-Q 3 (FabFilter) (2->4ch)"),
            described("VST3: Pro-Q 3 (Other)"), // the first one counts
            described("AU: Apple: AUDelay"), described("VST: No Vendor"), described(std::nullopt)},
        vendors);
    EXPECT_THAT(vendors,
                ::testing::UnorderedElementsAre(Pair("reacomp", "Cockos"), Pair("proq3", "FabFilter"),
                                                Pair("audelay", "Apple")));

    const std::vector<RowUse> used = {{"/a.rpp", 0, std::nullopt}};
    const std::vector<ResultRow> rows = {
        named("reacomp", used),          // by the normalised name
        named("Pro-Q 3", used, "Known"), // a vendor already: kept
        named("Pro Q3", {}),             // no project names it
        named("No Vendor", used),        // no vendor in its description
        named("AUDelay", used),
    };
    EXPECT_THAT(vendors_for_rows(rows, vendors), ElementsAre(Pair(0u, "Cockos"), Pair(4u, "Apple")));
    EXPECT_THAT(vendors_for_rows(rows, {}), ElementsAre());
}

} // namespace
} // namespace vireloup
