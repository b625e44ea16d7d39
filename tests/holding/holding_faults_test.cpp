// A move stopped after each of its steps, then the folder opened again as the
// next command would: every entry must be whole in exactly one place.
#include "holding_fixture.hpp"

#include <cerrno>

#include <ostream>

namespace vireloup::testing {
namespace {

struct StopCase {
    const char* name;
    bool copy;                 // across file systems (forced), else one rename
    bool restoring;            // stopped on the way back, after a settled hold
    const char* step;          // the step after which the program stops ("" for none)
    bool in_copy;              // stops half-way through the copy
    bool in_remove;            // stops half-way through removing the source
    bool ends_held;            // where recovery must leave the entry
    bool remove_fails = false; // removing the source fails part-way (then it is refilled)
};

void PrintTo(const StopCase& c, std::ostream* out)
{
    *out << c.name;
}

class HoldingStops : public HoldingFixture, public ::testing::WithParamInterface<StopCase> {
protected:
    // Makes the case's move and stops it where the case says.
    void stop_once(const StopCase& c, const std::string& entry);
};

void HoldingStops::stop_once(const StopCase& c, const std::string& entry)
{
    if (c.restoring) {
        FaultDisk disk;
        disk.force_copy = c.copy;
        HoldingFolder folder = open_holding(disk);
        ASSERT_TRUE(folder.hold(entry)) << entry;
    }
    FaultDisk disk;
    disk.force_copy = c.copy;
    disk.stop_in_copy = c.in_copy;
    disk.stop_in_remove = c.in_remove;
    disk.remove_error = c.remove_fails ? EACCES : 0;
    const std::string stop_at = c.step;
    HoldingOptions options;
    options.after_step = [&stop_at](std::string_view step) {
        if (step == stop_at) {
            throw Stopped{};
        }
    };
    bool stopped = false;
    try {
        HoldingFolder folder = open_holding(disk, options);
        const auto moved = c.restoring ? folder.restore(entry) : folder.hold(entry);
        ADD_FAILURE() << "no stop; " << (moved ? "moved" : moved.error());
    } catch (const Stopped&) {
        stopped = true;
    }
    ASSERT_TRUE(stopped);
}

TEST_P(HoldingStops, RecoveryLeavesEveryEntryWholeInOnePlace)
{
    const StopCase& c = GetParam();
    for (const std::string& entry : {bundle, single}) {
        SCOPED_TRACE(entry);
        stop_once(c, entry);
        EXPECT_EQ(check_whole({{entry, c.ends_held}}), "");
        // Whatever recovery chose, the entry still moves both ways.
        FaultDisk plain;
        HoldingFolder folder = open_holding(plain);
        EXPECT_TRUE(recovered.empty()) << recovered.front();
        const auto moved = c.ends_held ? folder.restore(entry) : folder.hold(entry);
        ASSERT_TRUE(moved) << moved.error();
        const auto back = c.ends_held ? folder.hold(entry) : folder.restore(entry);
        ASSERT_TRUE(back) << back.error();
    }
}

// The recovery itself stopped after each change it makes to the disk (its
// journal writes, renames and removals), then the folder opened again:
// recovery is idempotent, whatever stops it.
TEST_P(HoldingStops, ASecondStopAtEveryStepOfRecoveryChangesNothingOfTheEnd)
{
    const StopCase& c = GetParam();
    for (const std::string& entry : {bundle, single}) {
        for (int change = 1;; ++change) {
            SCOPED_TRACE(entry + ", second stop after change " + std::to_string(change));
            remake();
            stop_once(c, entry);
            FaultDisk second;
            second.force_copy = c.copy;
            second.stop_at_change = change;
            bool stopped = false;
            try {
                (void)open_holding(second);
            } catch (const Stopped&) {
                stopped = true;
            }
            EXPECT_EQ(check_whole({{entry, c.ends_held}}), "");
            if (!stopped) {
                break;
            }
            ASSERT_LT(change, 50) << "a recovery that does not end";
        }
    }
}

// The move itself stopped after each change it makes: every instant is recoverable.
TEST_F(HoldingFixture, AStopAfterEveryChangeOfAMoveIsRecovered)
{
    for (const bool copy : {false, true}) {
        for (const bool restoring : {false, true}) {
            for (int change = 1;; ++change) {
                SCOPED_TRACE(std::string(copy ? "copy" : "rename") + (restoring ? ", restore" : ", hold") +
                             ", stopped after change " + std::to_string(change));
                remake();
                if (restoring) {
                    FaultDisk disk;
                    disk.force_copy = copy;
                    HoldingFolder folder = open_holding(disk);
                    ASSERT_TRUE(folder.hold(bundle));
                }
                FaultDisk disk;
                disk.force_copy = copy;
                disk.stop_at_change = change;
                bool stopped = false;
                try {
                    HoldingFolder folder = open_holding(disk);
                    disk.changes = 0;
                    disk.stop_at_change = change;
                    (void)(restoring ? folder.restore(bundle) : folder.hold(bundle));
                } catch (const Stopped&) {
                    stopped = true;
                }
                const bool held = check_whole({{bundle, true}}).empty();
                EXPECT_TRUE(held || check_whole({{bundle, false}}).empty()) << check_whole({{bundle, false}});
                if (!stopped) {
                    break;
                }
                ASSERT_LT(change, 50);
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, HoldingStops, ::testing::Values(
    //        name                        copy   restore step              in_copy in_remove held
    StopCase{"rename_journal_written",    false, false, "planned",        false, false, false},
    StopCase{"rename_renamed",            false, false, "renamed",        false, false, true},
    StopCase{"rename_settled",            false, false, "settled",        false, false, true},
    StopCase{"copy_journal_written",      true,  false, "planned",        false, false, false},
    StopCase{"copy_copying_written",      true,  false, "copying",        false, false, false},
    StopCase{"copy_half_done",            true,  false, "",               true,  false, false},
    StopCase{"copy_verified_in_place",    true,  false, "verified",       false, false, false},
    StopCase{"copy_copied_written",       true,  false, "copied",         false, false, true},
    StopCase{"copy_original_half_removed",true,  false, "",               false, true,  true},
    StopCase{"copy_original_removed",     true,  false, "source-removed", false, false, true},
    StopCase{"back_rename_journal",       false, true,  "planned",        false, false, true},
    StopCase{"back_rename_renamed",       false, true,  "renamed",        false, false, false},
    StopCase{"back_copy_journal",         true,  true,  "planned",        false, false, true},
    StopCase{"back_copy_half_done",       true,  true,  "",               true,  false, true},
    StopCase{"back_copy_verified",        true,  true,  "verified",       false, false, true},
    StopCase{"back_copy_copied_written",  true,  true,  "copied",         false, false, false},
    StopCase{"back_copy_held_half_removed",true, true,  "",               false, true,  false},
    StopCase{"back_copy_held_removed",    true,  true,  "source-removed", false, false, false},
    StopCase{"copy_refilling",            true,  false, "refilling",      false, false, false, true},
    StopCase{"copy_dropping_after_refill",true,  false, "dropping",       false, false, false, true},
    StopCase{"back_copy_refilling",       true,  true,  "refilling",      false, false, true,  true},
    StopCase{"back_copy_dropping",        true,  true,  "dropping",       false, false, true,  true}),
    [](const ::testing::TestParamInfo<StopCase>& param_info) { return std::string(param_info.param.name); });
// clang-format on

} // namespace
} // namespace vireloup::testing
