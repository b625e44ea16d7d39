// What the holding folder does not trust: a journal crafted or damaged, a
// source that changed, an original that cannot really be removed; and what
// the copy keeps, and the journals of the first version.
#include "holding_fixture.hpp"

#include "common/child_process.hpp"
#include "holding/held_path.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vireloup::testing {
namespace {

namespace fs = std::filesystem;

using HoldingTrustTest = HoldingFixture;

std::string held_at(const std::string& holding, const std::string& original)
{
    return held_location(holding, *held_relative_path(original, Platform::Linux));
}

// A first-version journal of the given records.
std::string journal_of(const std::vector<std::string>& entries)
{
    std::string text = "{\"vireloup_holding_folder\": 1, \"entries\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        text += (i == 0 ? "" : ",") + entries[i];
    }
    return text + "]}";
}

std::string entry(const std::string& original, const std::string& held, const std::string& state,
                  const std::string& method = "copy", const std::string& hash = "")
{
    return "{\"original\": \"" + original + "\", \"held\": \"" + held + "\", \"bytes\": 0, \"hash\": \"" +
           hash + "\", \"held_at\": \"2026-12-16T18:10:03Z\", \"state\": \"" + state + "\", \"method\": \"" +
           method + "\"}";
}

std::string hash_of(const std::string& path)
{
    return system_holding_disk()->digest(path)->hash;
}

void copy_tree(const std::string& from, const std::string& to)
{
    fs::create_directories(fs::path(to).parent_path());
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Each crafted journal is refused whole or record by record, and nothing
// outside the holding folder is touched, whatever is asked of it after.
TEST_F(HoldingTrustTest, HostileJournals)
{
    const std::string victim = temp / "victim";     // a folder of the user's, no plug-in by name
    const std::string named = temp / "victim.vst3"; // one with a plug-in's name
    const std::string secret = temp / "secret/Outside.clap";
    const std::string created = temp / "created.txt";
    const std::string through = temp / "out/Outside.clap"; // restored through a planted link
    fs::create_directories(victim + "/sub");
    write_bytes(victim + "/sub/letter.txt", "dear diary");
    copy_tree(victim, named);
    fs::create_directories(temp / "secret");
    fs::create_directories(temp / "out");
    write_bytes(secret, "secret");
    const auto outside_before = snapshot(temp / "victim");
    const auto named_before = snapshot(named);
    const auto secret_before = snapshot(temp / "secret");
    const std::string journal = holding + "/" + std::string(journal_name);

    struct Case {
        const char* name;
        std::function<std::string()> plant; // the journal's text, after planting what it names
        std::string original;               // what is then asked to be restored ("" for nothing)
        const char* says;                   // in the opening's error, or in the record's problem
        bool opens;
    };
    const std::string relative_victim = victim.substr(1);
    const std::vector<Case> cases = {
        {"a copied record names a folder outside",
         [&] {
             copy_tree(victim, held_at(holding, victim));
             return journal_of({entry(victim, relative_victim, "hold-copied", "copy", hash_of(victim))});
         },
         victim, "names no plug-in entry", true},
        {"a held path that is not the original's",
         [&] {
             copy_tree(named, holding + "/x/victim.vst3");
             return journal_of({entry(named, "x/victim.vst3", "hold-copied", "copy", hash_of(named))});
         },
         named, "not the one its original gives", true},
        {"a held path that leaves the folder",
         [&] { return journal_of({entry(named, "../victim.vst3", "held", "rename")}); }, named,
         "not the one its original gives", true},
        {"a restore that would create a file of no plug-in",
         [&] {
             fs::create_directories(fs::path(held_at(holding, created)).parent_path());
             write_bytes(held_at(holding, created), "planted");
             return journal_of({entry(created, created.substr(1), "held", "rename")});
         },
         created, "names no plug-in entry", true},
        {"a restore through a link planted in the holding folder",
         [&] {
             const std::string out = fs::path(held_at(holding, through)).parent_path();
             fs::create_directories(fs::path(out).parent_path());
             fs::create_directory_symlink(temp / "secret", out);
             return journal_of({entry(through, through.substr(1), "held", "rename")});
         },
         through, "a link", true},
        {"a relative original",
         [&] {
             fs::create_directories(holding + "/plugins");
             write_bytes(holding + "/plugins/Rel.clap", "planted");
             return journal_of({entry("plugins/Rel.clap", "plugins/Rel.clap", "held", "rename")});
         },
         "plugins/Rel.clap", "not an absolute path", true},
        {"the journal as a held entry",
         [&] {
             return journal_of({entry("/vireloup-holding.json", "vireloup-holding.json", "held", "rename")});
         },
         "/vireloup-holding.json", "keeps for itself", true},
        {"a removal half done, its copy not the entry",
         [&] {
             copy_tree(victim, held_at(holding, named));
             write_bytes(held_at(holding, named) + "/sub/extra.txt", "not in the original");
             return journal_of({entry(named, named.substr(1), "hold-copied", "copy", hash_of(named))});
         },
         named, "not the entry any more", true},
        {"an unknown state", [&] { return journal_of({entry(named, named.substr(1), "hold-deleting")}); }, "",
         "unknown state", false},
        {"two records of one original",
         [&] {
             return journal_of(
                 {entry(named, named.substr(1), "held"), entry(named, named.substr(1), "held")});
         },
         "", "two entries", false},
        {"an empty journal", [&] { return std::string(); }, "", "empty", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        const std::string text = c.plant();
        write_bytes(journal, text);
        FaultDisk disk;
        std::vector<std::string> notes;
        auto opened = HoldingFolder::open(holding, disk, {}, notes);
        if (!c.opens) {
            ASSERT_FALSE(opened);
            EXPECT_NE(opened.error().find(c.says), std::string::npos) << opened.error();
        } else {
            ASSERT_TRUE(opened) << opened.error();
            EXPECT_FALSE(opened->restore(c.original));
            EXPECT_FALSE(opened->hold(c.original));
            EXPECT_TRUE(opened->held().empty());
            const auto stuck = opened->stuck();
            ASSERT_EQ(stuck.size(), 1U);
            EXPECT_NE(stuck[0].problem.find(c.says), std::string::npos) << stuck[0].problem;
        }
        EXPECT_EQ(read_bytes(journal), text);
        EXPECT_EQ(tree_differences(outside_before, snapshot(temp / "victim")), "");
        EXPECT_EQ(tree_differences(named_before, snapshot(named)), "");
        EXPECT_EQ(tree_differences(secret_before, snapshot(temp / "secret")), "");
        EXPECT_FALSE(fs::exists(fs::symlink_status(created)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(through)));
        EXPECT_FALSE(fs::exists(fs::symlink_status("plugins/Rel.clap")));
        fs::remove_all(holding);
        fs::create_directories(holding);
    }
}

// The journal, or its log, swapped for a link or given a second name: the
// writer never writes through either.
TEST_F(HoldingTrustTest, TheJournalIsNeverWrittenThroughALinkOrASecondName)
{
    const std::string journal = holding + "/" + std::string(journal_name);
    const std::string log = holding + "/" + std::string(journal_log_name);
    const std::string target = temp / "elsewhere.txt";
    for (const std::string& swapped : {journal, log}) {
        SCOPED_TRACE(swapped);
        write_bytes(target, "not yours");
        fs::remove(journal);
        fs::remove(log);
        fs::create_symlink(target, swapped);
        FaultDisk disk;
        std::vector<std::string> notes;
        const auto opened = HoldingFolder::open(holding, disk, {}, notes);
        ASSERT_FALSE(opened);
        EXPECT_NE(opened.error().find("link"), std::string::npos) << opened.error();
        EXPECT_EQ(read_bytes(target), "not yours");
        fs::remove(swapped);
    }
    // A second name: the journal is replaced by a new file, the other name keeps what it had.
    FaultDisk disk;
    {
        HoldingFolder folder = open_holding(disk);
        ASSERT_TRUE(folder.hold(single));
    }
    (void)open_holding(disk);
    const std::string first = read_bytes(journal);
    fs::create_hard_link(journal, target + ".second");
    {
        HoldingFolder folder = open_holding(disk);
        ASSERT_TRUE(folder.hold(bundle));
    }
    EXPECT_EQ(open_holding(disk).held().size(), 2U);
    EXPECT_EQ(read_bytes(target + ".second"), first);
}

TEST_F(HoldingTrustTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const std::string latin1 = plugins + "/Caf\xE9.clap";
    const std::string other = plugins + "/Caf\xE8.clap";
    write_bytes(latin1, "one");
    write_bytes(other, "two");
    FaultDisk disk;
    {
        HoldingFolder folder = open_holding(disk);
        ASSERT_TRUE(folder.hold(latin1));
        ASSERT_TRUE(folder.hold(other));
    }
    HoldingFolder folder = open_holding(disk);
    const auto held = folder.held();
    ASSERT_EQ(held.size(), 2U);
    EXPECT_EQ(held[0].original, latin1);
    EXPECT_EQ(read_bytes(folder.held_path(held[0])), "one");
    ASSERT_TRUE(folder.restore(latin1));
    ASSERT_TRUE(folder.restore(other));
    EXPECT_EQ(read_bytes(latin1), "one");
    EXPECT_EQ(read_bytes(other), "two");
}

// A removal that fails part-way (the fault disk takes the first name inside
// a folder, then fails): the original is made whole again from the copy,
// the copy dropped, the entry not held.
TEST_F(HoldingTrustTest, AFailedRemovalIsUndoneFromTheCopy)
{
    for (const bool restoring : {false, true}) {
        SCOPED_TRACE(restoring ? "restore" : "hold");
        remake();
        {
            FaultDisk disk;
            disk.force_copy = true;
            HoldingFolder folder = open_holding(disk);
            if (restoring) {
                ASSERT_TRUE(folder.hold(bundle));
            }
            disk.remove_error = EACCES;
            const auto moved = restoring ? folder.restore(bundle) : folder.hold(bundle);
            ASSERT_FALSE(moved);
            EXPECT_NE(moved.error().find("whole again"), std::string::npos) << moved.error();
            EXPECT_TRUE(folder.stuck().empty());
        }
        EXPECT_EQ(check_whole({{bundle, restoring}}), "");
    }
}

// As an ordinary user: originals that the parent-writable check passes but
// that cannot really be removed are refused before anything is copied.
TEST_F(HoldingTrustTest, OriginalsThatCannotBeRemovedAreRefusedFirst)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the entries another owner than the ordinary user";
    }
    const std::string sticky = temp / "shared";
    fs::create_directories(sticky);
    ::chmod(sticky.c_str(), 01777);
    const std::string theirs = sticky + "/Theirs.clap"; // root's, in a sticky folder of root's
    write_bytes(theirs, "theirs");
    ::chmod(theirs.c_str(), 0666);
    const std::string mine = temp / "mine";
    fs::create_directories(mine + "/Mixed.vst3/Contents/locked");
    write_bytes(mine + "/Mixed.vst3/Contents/a.so", "a");
    write_bytes(mine + "/Mixed.vst3/Contents/locked/b.so", "b");
    fs::create_directories(mine + "/ReadOnly.vst3/Contents");
    write_bytes(mine + "/ReadOnly.vst3/Contents/c.so", "c");
    // The user's bundle with a sub-folder of root's; root's read-only bundle in the user's folder.
    for (const std::string& path : {temp.path(), mine, mine + "/Mixed.vst3", mine + "/Mixed.vst3/Contents",
                                    mine + "/Mixed.vst3/Contents/a.so", holding}) {
        ::chown(path.c_str(), nobody, nobody_group);
    }
    ::chmod((mine + "/Mixed.vst3/Contents/locked").c_str(), 0755);
    ::chmod((mine + "/ReadOnly.vst3").c_str(), 0555);
    ::chmod((mine + "/ReadOnly.vst3/Contents").c_str(), 0555);
    ::chmod(temp.path().c_str(), 0755);
    const auto mine_before = snapshot(temp / "mine");
    for (const std::string& original : {theirs, mine + "/Mixed.vst3", mine + "/ReadOnly.vst3"}) {
        SCOPED_TRACE(original);
        const std::string result = text_from_child([&] {
            if (!act_as_ordinary_user()) {
                return std::string("no ordinary user");
            }
            FaultDisk disk;
            disk.force_copy = true;
            std::vector<std::string> notes;
            auto folder = HoldingFolder::open(holding, disk, {}, notes);
            if (!folder) {
                return "open: " + folder.error();
            }
            const auto held = folder->hold(original);
            return held ? std::string("held") : held.error();
        });
        EXPECT_NE(result.find("refused: it cannot be taken away"), std::string::npos) << result;
    }
    EXPECT_EQ(read_bytes(theirs), "theirs");
    EXPECT_EQ(tree_differences(mine_before, snapshot(temp / "mine")), "");
    FaultDisk disk;
    EXPECT_TRUE(open_holding(disk).held().empty());
}

TEST_F(HoldingTrustTest, EntriesThatAreOrHoldMountPointsAreRefused)
{
    TmpfsMount inner(bundle + "/Contents/mounted", 64);
    if (!inner.mounted()) {
        GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    write_bytes(bundle + "/Contents/mounted/data.bin", "on another file system");
    const std::string lone = temp / "lone";
    fs::create_directories(lone);
    TmpfsMount itself(lone + "/Mounted.vst3", 64);
    write_bytes(lone + "/Mounted.vst3/x.so", "x");
    for (const bool copy : {false, true}) {
        FaultDisk disk;
        disk.force_copy = copy;
        HoldingFolder folder = open_holding(disk);
        for (const std::string& original : {bundle, lone + "/Mounted.vst3"}) {
            SCOPED_TRACE(original);
            const auto held = folder.hold(original);
            ASSERT_FALSE(held);
            EXPECT_NE(held.error().find("mount point"), std::string::npos) << held.error();
        }
    }
    EXPECT_EQ(read_bytes(bundle + "/Contents/mounted/data.bin"), "on another file system");
    EXPECT_EQ(read_bytes(lone + "/Mounted.vst3/x.so"), "x");
}

// Extended attributes, ACLs, hard links inside the entry and holes kept by
// a copy, and covered by the digest that proves it.
TEST_F(HoldingTrustTest, TheCopyKeepsWhatPluginsNeed)
{
    const std::string rich = plugins + "/Rich.vst3";
    fs::create_directories(rich + "/Contents");
    write_bytes(rich + "/Contents/lib.so", "library");
    fs::create_hard_link(rich + "/Contents/lib.so", rich + "/Contents/second-name.so");
    {
        const int fd = ::open((rich + "/Contents/sparse.bin").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "end", 3, (std::int64_t{4} << 20) - 3), 3);
        ::close(fd);
    }
    if (::lsetxattr((rich + "/Contents/lib.so").c_str(), "user.com.apple.quarantine", "0081;x", 6, 0) != 0) {
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    }
    (void)::lsetxattr(rich.c_str(), "user.signature", "sig", 3, 0);
    // An access ACL giving the user 65534 read access, in the kernel's own form.
    const auto acl_entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        for (int i = 0; i < 2; ++i) {
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(tag >> (8 * i));
            bytes[static_cast<std::size_t>(2 + i)] = static_cast<char>(permissions >> (8 * i));
        }
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>(id >> (8 * i));
        }
        return bytes;
    };
    const std::string access = std::string("\x02\0\0\0", 4) + acl_entry(0x01, 6, ~0U) +
                               acl_entry(0x02, 4, 65534) + acl_entry(0x04, 4, ~0U) + acl_entry(0x10, 4, ~0U) +
                               acl_entry(0x20, 4, ~0U);
    const bool acl = ::lsetxattr((rich + "/Contents/lib.so").c_str(), "system.posix_acl_access",
                                 access.data(), access.size(), 0) == 0;
    const auto digest_before = system_holding_disk()->digest(rich);
    ASSERT_TRUE(digest_before) << digest_before.error();
    TmpfsMount mount(holding, 64 * 1024);
    // A tmpfs keeps user attributes since Linux 6.6: else the copy runs on one file system.
    const bool on_tmpfs = mount.mounted() && ::lsetxattr(holding.c_str(), "user.probe", "x", 1, 0) == 0;
    FaultDisk disk;
    disk.force_copy = !on_tmpfs;
    HoldingFolder folder = open_holding(disk);
    ASSERT_TRUE(folder.hold(rich)) << "copied";
    const std::string copy = held_at(holding, rich);
    char value[16] = {};
    EXPECT_EQ(
        ::lgetxattr((copy + "/Contents/lib.so").c_str(), "user.com.apple.quarantine", value, sizeof value),
        6);
    EXPECT_EQ(std::string(value, 6), "0081;x");
    if (acl) {
        EXPECT_GT(::lgetxattr((copy + "/Contents/lib.so").c_str(), "system.posix_acl_access", nullptr, 0), 0);
    }
    struct stat a {};
    struct stat b {};
    ::stat((copy + "/Contents/lib.so").c_str(), &a);
    ::stat((copy + "/Contents/second-name.so").c_str(), &b);
    EXPECT_EQ(a.st_ino, b.st_ino) << "the hard link was split in two";
    struct stat sparse {};
    ::stat((copy + "/Contents/sparse.bin").c_str(), &sparse);
    EXPECT_EQ(sparse.st_size, std::int64_t{4} << 20);
    EXPECT_LT(sparse.st_blocks * 512, std::int64_t{1} << 20) << "the holes were filled";
    EXPECT_EQ(*system_holding_disk()->digest(copy), *digest_before);
    // The digest sees an attribute that differs.
    ::lsetxattr((copy + "/Contents/lib.so").c_str(), "user.com.apple.quarantine", "other", 5, 0);
    EXPECT_NE(system_holding_disk()->digest(copy)->hash, digest_before->hash);
    if (!on_tmpfs) {
        GTEST_SKIP() << "no tmpfs keeping user attributes could be mounted: the copy ran on one file system";
    }
}

// A destination that cannot keep an entry's attributes (a ramfs keeps no
// user attributes): refused before copying, naming what would be lost.
TEST_F(HoldingTrustTest, ACopyThatWouldLoseAttributesIsRefused)
{
    if (::lsetxattr(single.c_str(), "user.vendor", "x", 1, 0) != 0) {
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    }
    if (::mount("ramfs", holding.c_str(), "ramfs", 0, nullptr) != 0) {
        GTEST_SKIP() << "no ramfs could be mounted here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{holding};
    if (::lsetxattr(holding.c_str(), "user.probe", "x", 1, 0) == 0) {
        GTEST_SKIP() << "this kernel's ramfs keeps user extended attributes";
    }
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    const auto held = folder.hold(single);
    ASSERT_FALSE(held);
    EXPECT_NE(held.error().find("would lose extended attributes: user.vendor"), std::string::npos)
        << held.error();
    EXPECT_EQ(read_bytes(single), std::string(5000, 'd'));
    EXPECT_FALSE(fs::exists(held_at(holding, single)));
}

TEST_F(HoldingTrustTest, LeftoversGoAndAnEntryIsMovedByOneFolderAtATime)
{
    for (const char* name : {".vireloup-123456.tmp", "vireloup-holding.json.new", ".vireloup-probe-77"}) {
        write_bytes(holding + "/" + name, "left by a stop");
    }
    write_bytes(holding + "/.vireloup-notes.tmp", "not ours");
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    std::vector<std::string> left;
    for (const auto& found : fs::directory_iterator(holding)) {
        left.push_back(found.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{".vireloup-notes.tmp"});
    // Another holding folder moving it: refused under its lock.
    auto other = system_holding_disk()->lock_entry(single);
    ASSERT_TRUE(other);
    const auto held = folder.hold(single);
    ASSERT_FALSE(held);
    EXPECT_NE(held.error().find("another program is moving it"), std::string::npos) << held.error();
    other->reset();
    EXPECT_TRUE(folder.hold(single));
}

// Holding folders of the first version: their journals (tests/data/holding/
// compat, written by it) open, are checked, and carry on, one entry still
// in flight included.
TEST_F(HoldingTrustTest, JournalsOfTheFirstVersionCarryOn)
{
    const std::string root = temp / "root";
    ASSERT_EQ(std::system(("bash " VIRELOUP_TEST_DATA_DIR "/holding/compat/make_tree.sh " + root).c_str()),
              0);
    const auto journal = [&](const char* name) {
        std::string text = read_bytes(std::string(VIRELOUP_TEST_DATA_DIR "/holding/compat/") + name);
        for (const auto& [token, value] :
             {std::pair<std::string, std::string>{"@ROOT@", root}, {"@RELROOT@", root.substr(1)}}) {
            for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
                text.replace(at, token.size(), value);
            }
        }
        return text;
    };
    const std::string renamed = root + "/held";
    const std::string copied = root + "/tmpfs/held";
    const auto place = [](const std::string& folder, const std::string& original, bool keep) {
        const std::string inside = held_at(folder, original);
        fs::create_directories(fs::path(inside).parent_path());
        if (keep) {
            copy_tree(original, inside);
        } else {
            fs::rename(original, inside);
        }
    };
    const auto synth_before = snapshot(root + "/plugins/Synth.vst3");
    place(renamed, root + "/plugins/Synth.vst3", false);
    place(renamed, root + "/plugins/Echo.clap", false);
    place(copied, root + "/copies/Verb.vst3", false);
    place(copied, root + "/copies/Chorus.clap", false);
    place(copied, root + "/copies/Flanger.clap", true); // stopped after "copied": both whole
    write_bytes(renamed + "/" + std::string(journal_name), journal("renamed.json"));
    write_bytes(copied + "/" + std::string(journal_name), journal("copied.json"));
    FaultDisk disk;
    std::vector<std::string> notes;
    {
        auto folder = HoldingFolder::open(renamed, disk, {}, notes);
        ASSERT_TRUE(folder) << folder.error();
        ASSERT_EQ(folder->held().size(), 2U);
        EXPECT_TRUE(folder->stuck().empty());
        for (const std::string& original : {root + "/plugins/Synth.vst3", root + "/plugins/Echo.clap"}) {
            EXPECT_TRUE(folder->restore(original)) << original;
        }
    }
    EXPECT_EQ(tree_differences(synth_before, snapshot(root + "/plugins/Synth.vst3")), "");
    EXPECT_EQ(read_bytes(root + "/plugins/Echo.clap"), "echo\n");
    {
        auto folder = HoldingFolder::open(copied, disk, {}, notes);
        ASSERT_TRUE(folder) << folder.error();
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_NE(notes[0].find("was hold-removing, now held"), std::string::npos) << notes[0];
        EXPECT_EQ(folder->held().size(), 3U);
        EXPECT_FALSE(fs::exists(root + "/copies/Flanger.clap"));
        for (const JournalRecord& record : folder->held()) {
            EXPECT_TRUE(folder->restore(record.original)) << record.original;
        }
    }
    EXPECT_EQ(read_bytes(root + "/copies/Flanger.clap"), "flanger\n");
    EXPECT_EQ(read_bytes(root + "/copies/Verb.vst3/Contents/verb.so"), "verb\n");
}

// What is at an original path after a stop may have come later (a plug-in
// installed again): recovery finishes what it proves, and never removes what
// it did not move.
TEST_F(HoldingTrustTest, RecoveryNeverTakesWhatCameAfterAStop)
{
    const struct {
        bool copy;
        const char* step;
        bool held_after; // the record settles as held; else it is stuck
    } cases[] = {
        {false, "renamed", true},  // renamed, not yet said so; then installed again
        {true, "removing", false}, // the copy whole, the original about to go; replaced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        remake();
        {
            FaultDisk disk;
            disk.force_copy = c.copy;
            HoldingOptions options;
            const std::string stop_at = c.step;
            options.after_step = [&stop_at](std::string_view name) {
                if (name == stop_at) {
                    throw Stopped{};
                }
            };
            bool stopped = false;
            try {
                HoldingFolder folder = open_holding(disk, options);
                (void)folder.hold(single);
            } catch (const Stopped&) {
                stopped = true;
            }
            ASSERT_TRUE(stopped);
        }
        // A new version at the original path, a new file.
        fs::remove(single);
        write_bytes(single, "a new version");
        FaultDisk disk;
        HoldingFolder folder = open_holding(disk);
        EXPECT_EQ(read_bytes(single), "a new version");
        EXPECT_TRUE(fs::exists(held_at(holding, single))) << "the copy or the moved entry stays";
        const auto held = folder.held();
        EXPECT_EQ(held.size() == 1, c.held_after);
        EXPECT_EQ(folder.stuck().size() == 1, !c.held_after);
    }
}

// A line of the log cut by a stop, then a recovery that appends and is
// stopped too: the folder still opens.
TEST_F(HoldingTrustTest, ACutLogLineAndASecondStopStillOpen)
{
    {
        FaultDisk disk;
        disk.force_copy = true;
        HoldingOptions options;
        options.after_step = [](std::string_view name) {
            if (name == "verified") {
                throw Stopped{};
            }
        };
        EXPECT_THROW(
            {
                HoldingFolder folder = open_holding(disk, options);
                (void)folder.hold(bundle);
            },
            Stopped);
    }
    const std::string log = holding + "/" + std::string(journal_log_name);
    ASSERT_TRUE(fs::exists(log));
    {
        std::ofstream cut(log, std::ios::app | std::ios::binary);
        cut << "{\"original\": \"/cut"; // no line end: the stop came in the write
    }
    {
        FaultDisk disk;
        HoldingOptions options;
        options.after_step = [](std::string_view) { throw Stopped{}; }; // the recovery's first step
        EXPECT_THROW((void)open_holding(disk, options), Stopped);
    }
    FaultDisk disk;
    recovered.clear();
    EXPECT_NO_THROW({
        HoldingFolder folder = open_holding(disk);
        EXPECT_TRUE(folder.stuck().empty());
    });
    EXPECT_EQ(check_whole({{bundle, false}}), "");
}

} // namespace
} // namespace vireloup::testing
