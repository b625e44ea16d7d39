#include "holding_fixture.hpp"

#include "common/child_process.hpp"
#include "holding/held_path.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace vireloup::testing {
namespace {

using HoldingFolderTest = HoldingFixture;

std::string inside(const std::string& holding, const std::string& original)
{
    return held_location(holding, *held_relative_path(original, Platform::Linux));
}

TEST_F(HoldingFolderTest, HoldsAndRestoresByRenameKeepingEverything)
{
    FaultDisk disk;
    HoldingOptions options;
    options.now = [] { return std::string("2026-12-16T18:10:03Z"); };
    {
        HoldingFolder folder = open_holding(disk, options);
        ASSERT_TRUE(folder.hold(bundle));
        ASSERT_TRUE(folder.hold(single));
    }
    EXPECT_EQ(check_whole({{bundle, true}, {single, true}}), "");
    const auto held = open_holding(disk).held();
    ASSERT_EQ(held.size(), 2U);
    EXPECT_EQ(held[0].original, bundle);
    EXPECT_EQ(held[0].held, bundle.substr(1));
    EXPECT_EQ(held[0].bytes, 200'000U + 18 + 9);
    EXPECT_EQ(held[0].held_at, "2026-12-16T18:10:03Z");
    EXPECT_EQ(held[0].method, MoveMethod::rename);
    EXPECT_EQ(held[1].bytes, 5000U);

    {
        HoldingFolder again = open_holding(disk);
        ASSERT_TRUE(again.restore(bundle));
        ASSERT_TRUE(again.restore(single));
    }
    EXPECT_EQ(check_whole({{bundle, false}, {single, false}}), "");
    EXPECT_TRUE(open_holding(disk).held().empty());
    // Only the journal is left: the folders that led to the entries went with them.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(holding)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{std::string(journal_name)});
}

// Two file systems: the holding folder on a tmpfs of its own where the tests
// may mount one, else the copy path taken on one file system.
TEST_F(HoldingFolderTest, WholeTreeRoundTripAcrossFileSystems)
{
    TmpfsMount mount(holding, 4096);
    FaultDisk disk;
    disk.force_copy = !mount.mounted();
    {
        HoldingFolder folder = open_holding(disk);
        ASSERT_TRUE(folder.hold(bundle));
        ASSERT_TRUE(folder.hold(single));
        EXPECT_EQ(folder.held().at(0).method, MoveMethod::copy);
    }
    EXPECT_EQ(check_whole({{bundle, true}, {single, true}}), "");
    {
        HoldingFolder folder = open_holding(disk);
        ASSERT_TRUE(folder.restore(bundle));
        ASSERT_TRUE(folder.restore(single));
    }
    EXPECT_EQ(check_whole({{bundle, false}, {single, false}}), "");
    if (!mount.mounted()) {
        GTEST_SKIP() << "no tmpfs could be mounted: the copy path ran on one file system";
    }
}

TEST_F(HoldingFolderTest, ARefusedRenameTakesTheCopysWay)
{
    FaultDisk disk;
    {
        HoldingFolder folder = open_holding(disk);
        disk.refuse_first_rename = true;
        ASSERT_TRUE(folder.hold(bundle));
        EXPECT_EQ(folder.held().at(0).method, MoveMethod::copy);
        disk.refuse_first_rename = true;
        ASSERT_TRUE(folder.restore(bundle));
        ASSERT_TRUE(folder.hold(single));
    }
    EXPECT_EQ(check_whole({{bundle, false}, {single, true}}), "");
}

// A real 64 KiB tmpfs where the tests may mount one; else the fault disk
// plays a destination with 64 KiB free: the bundle (200 KB) does not fit,
// the single file (5 KB) does.
TEST_F(HoldingFolderTest, AFullDiskLeavesTheOriginalAndNoCopy)
{
    TmpfsMount mount(holding, 64);
    FaultDisk disk;
    disk.force_copy = !mount.mounted();
    disk.space_left = mount.mounted() ? -1 : 64 * 1024;
    {
        HoldingFolder folder = open_holding(disk);
        const auto held = folder.hold(bundle);
        ASSERT_FALSE(held);
        EXPECT_NE(held.error().find("No space left on device"), std::string::npos) << held.error();
        EXPECT_NE(held.error().find(bundle), std::string::npos) << held.error();
        // The single file fits: one failure does not stop the next entry.
        EXPECT_TRUE(folder.hold(single));
    }
    EXPECT_EQ(check_whole({{bundle, false}, {single, true}}), "");
}

TEST_F(HoldingFolderTest, PermissionDeniedOnTheOriginalMovesNothing)
{
    // The ordinary user may write the holding folder but not the plug-in folder.
    ::chmod(temp.path().c_str(), 0755);
    ::chmod(holding.c_str(), 0777);
    const std::string result = text_from_child([&] {
        if (!act_as_ordinary_user()) {
            return std::string("no ordinary user");
        }
        FaultDisk disk;
        std::vector<std::string> notes;
        auto folder = HoldingFolder::open(holding, disk, {}, notes);
        if (!folder) {
            return "open: " + folder.error();
        }
        const auto held = folder->hold(single);
        return held ? std::string("held") : held.error();
    });
    if (::geteuid() != 0 && result == "held") {
        GTEST_SKIP() << "the tests' user may write the plug-in folder";
    }
    EXPECT_NE(result.find("Permission denied"), std::string::npos) << result;
    EXPECT_NE(result.find(single), std::string::npos) << result;
    EXPECT_EQ(check_whole({{bundle, false}, {single, false}}), "");
}

TEST_F(HoldingFolderTest, RestoreRefusesAnOccupiedPathAndGoesOn)
{
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    ASSERT_TRUE(folder.hold(bundle));
    ASSERT_TRUE(folder.hold(single));
    std::ofstream(single) << "a new install";
    const auto refused = folder.restore(single);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find(single), std::string::npos);
    EXPECT_NE(refused.error().find("occupied"), std::string::npos);
    EXPECT_TRUE(folder.restore(bundle));
    ASSERT_EQ(folder.held().size(), 1U);
    EXPECT_EQ(folder.held()[0].original, single);
    EXPECT_EQ(read_bytes(single), "a new install");
    EXPECT_EQ(tree_differences(before[single], snapshot(inside(holding, single))), "");
}

TEST_F(HoldingFolderTest, RestoreRecreatesMissingFolders)
{
    const std::string deep = plugins + "/vendor/x/Deep.so";
    std::filesystem::create_directories(plugins + "/vendor/x");
    std::ofstream(deep) << "deep";
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    ASSERT_TRUE(folder.hold(deep));
    std::filesystem::remove_all(plugins + "/vendor");
    ASSERT_TRUE(folder.restore(deep));
    EXPECT_EQ(read_bytes(deep), "deep");
}

TEST_F(HoldingFolderTest, Refusals)
{
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    ASSERT_TRUE(folder.hold(single));
    const std::string occupied = plugins + "/Occupied.so";
    std::ofstream(occupied) << "x";
    std::filesystem::create_directories(inside(holding, occupied));
    struct Case {
        std::string path;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {single, "already in this holding folder"},
             {plugins + "/Nothing.so", "nothing there"},
             {temp.path(), "the holding folder lies inside it"},
             {holding + "/x.so", "inside the holding folder"},
             {"plugins/Relative.so", "not an absolute path"},
             {plugins + "/../plugins/Delay.so", "\"..\""},
             {occupied, "already has something at"},
         }) {
        SCOPED_TRACE(c.path);
        const auto result = folder.hold(c.path);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(c.says), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(c.path), std::string::npos) << result.error();
    }
    EXPECT_FALSE(folder.restore(bundle));
    EXPECT_EQ(folder.held().size(), 1U);
}

TEST_F(HoldingFolderTest, ADamagedJournalStopsEverything)
{
    const std::string journal = holding + "/" + std::string(journal_name);
    for (const std::string& text :
         {std::string("{\"vireloup_holding_folder\": 1, \"entries\": [{}]}"), std::string("not json"),
          std::string("{\"vireloup_holding_folder\": 2, \"entries\": []}")}) {
        SCOPED_TRACE(text);
        write_bytes(journal, text);
        FaultDisk disk;
        std::vector<std::string> notes;
        const auto opened = HoldingFolder::open(holding, disk, {}, notes);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().find(journal), std::string::npos) << opened.error();
        EXPECT_EQ(read_bytes(journal), text);
    }
}

TEST_F(HoldingFolderTest, OneProcessAtATime)
{
    FaultDisk disk;
    HoldingFolder first = open_holding(disk);
    const std::string second = text_from_child([&] {
        FaultDisk other;
        std::vector<std::string> notes;
        const auto opened = HoldingFolder::open(holding, other, {}, notes);
        return opened ? std::string("opened") : opened.error();
    });
    EXPECT_NE(second.find("another program"), std::string::npos) << second;
}

// A new version installed while the copy is made: the source is compared
// with what was copied before it goes, kept, and the copy dropped.
TEST_F(HoldingFolderTest, ASourceChangedDuringTheCopyIsKept)
{
    struct ChangingDisk : FaultDisk {
        std::string path;
        bool replace = false;
        std::expected<CopiedTree, std::string> copy_tree(const std::string& from,
                                                         const std::string& to) override
        {
            auto copied = FaultDisk::copy_tree(from, to);
            if (replace) {
                std::filesystem::remove(path);
                std::ofstream(path) << "a new version";
            } else {
                std::ofstream(path, std::ios::app) << "more";
            }
            return copied;
        }
    };
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "changed in place");
        ChangingDisk disk;
        disk.force_copy = true;
        disk.path = single;
        disk.replace = replace;
        {
            HoldingFolder folder = open_holding(disk);
            const auto held = folder.hold(single);
            ASSERT_FALSE(held);
            EXPECT_NE(held.error().find("changed while it was copied"), std::string::npos) << held.error();
            EXPECT_TRUE(folder.held().empty());
        }
        EXPECT_EQ(read_bytes(single), replace ? "a new version" : std::string(5000, 'd') + "more");
        FaultDisk plain;
        (void)open_holding(plain);
        // Nothing is left of it in the holding folder, the folders made for it included.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(holding)) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>{std::string(journal_name)});
        write_bytes(single, std::string(5000, 'd'));
    }
}

} // namespace
} // namespace vireloup::testing
