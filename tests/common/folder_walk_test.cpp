/*
 * Builds real folder trees in a temporary place, walks them with walk_folder and compares what the
 * visitor was handed with what the tree holds. The FolderWalkTest cases run once for each of two
 * FolderAccess values, POSIX and portable, so both must give the same results except where a test
 * says otherwise. Visitors gather paths into local containers that are checked after the walk
 * returns; where the listing order is not the subject, the results are sorted first. The
 * FolderWalkDeep cases use the POSIX access only and cover trees too deep for one path, the number
 * of open descriptors and folders opened again.
 */
#include "common/folder_walk.hpp"
#include "deep_tree.hpp"
#include "temp_tree.hpp"
#include "without_privileges.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vireloup {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempTree;

// One parameter of the suite: the access to walk with, and the label that becomes the suffix of
// the test's name.
struct NamedAccess {
    const char* name;
    FolderAccess access;
};

// GoogleTest finds this overload through the argument's namespace and prints the label in its
// messages, instead of the raw bytes of the struct.
void PrintTo(const NamedAccess& access, std::ostream* out)
{
    *out << access.name;
}

// The order the walk promises, from plain listings: a folder's entries in
// listing order, then each real sub-folder's tree in that same order.
void expected_order(const fs::path& folder, const std::string& relative, std::vector<std::string>& out)
{
    // Held back until the listing has ended, because all entries of a folder come before the
    // contents of its first sub-folder.
    std::vector<std::string> sub_folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string path = relative.empty() ? name : relative + "/" + name;
        out.push_back(path);
        // is_directory() follows links, so the second condition is what keeps a link to a folder
        // out of the recursion; the link itself is still listed as an entry.
        if (entry.is_directory() && !entry.is_symlink()) {
            sub_folders.push_back(name);
        }
    }
    for (const std::string& name : sub_folders) {
        expected_order(folder / name, relative.empty() ? name : relative + "/" + name, out);
    }
}

class FolderWalkTest : public ::testing::TestWithParam<NamedAccess> {
protected:
    // Gives the relative paths in the order visited, never skipping or stopping. The result of
    // walk_folder is dropped, so a folder that cannot be opened shows up as an empty list.
    std::vector<std::string> walked(const std::string& folder,
                                    std::size_t open_limit = default_open_folder_limit)
    {
        std::vector<std::string> paths;
        walk_folder(
            folder,
            [&paths](const WalkEntry& entry) {
                paths.push_back(entry.relative_path());
                return WalkStep::go_on;
            },
            {}, GetParam().access, open_limit);
        return paths;
    }
    TempTree tree;
};

TEST_P(FolderWalkTest, FolderBeforeContentsSiblingsInListingOrder)
{
    // Wide and deep enough that folders wait at many levels at once.
    for (const char* top : {"m", "b", "x", "a"}) {
        for (const char* middle : {"k", "c", "q"}) {
            for (const char* leaf : {"f2", "f1", "f3"}) {
                tree.file(std::string(top) + "/" + middle + "/" + leaf);
            }
            tree.file(std::string(top) + "/" + middle + "/deeper/last");
        }
        tree.file(std::string(top) + "/file");
    }
    // Adds an entry that must be listed but not entered. In total 81 paths are expected: 20 under
    // each of the four top folders, counting the folder itself, plus this link.
    tree.symlink("a/link", tree.path("m"));
    std::vector<std::string> expected;
    expected_order(tree.path(), "", expected);
    EXPECT_EQ(walked(tree.path()), expected);
    // With one folder kept open at a time, the others are opened again by
    // name when their turn comes: the same walk.
    EXPECT_EQ(walked(tree.path(), 1), expected);
}

TEST_P(FolderWalkTest, EntriesKnowTheirPlaceAndType)
{
    tree.file("sub/inner/x.txt", "text");
    tree.symlink("sub/to-folder", tree.path("sub/inner"));
    tree.symlink("sub/dangling", tree.path("missing"));
    // A pipe is neither file, folder nor link, so it stands for the remaining type.
    tree.fifo("sub/pipe");
    struct Seen {
        // Owned copies, so that what was seen does not depend on the entry after the visitor
        // returns.
        std::string folder_path;
        // Counts the folders between the walked one and the entry: "sub" has depth 0,
        // "sub/inner/x.txt" has depth 2.
        std::size_t depth;
        std::string name;
        EntryType type;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    EXPECT_TRUE(walk_folder(
        tree.path(),
        [&seen](const WalkEntry& entry) {
            seen.push_back(
                {std::string(entry.folder_path()), entry.depth(), std::string(entry.name()), entry.type()});
            return WalkStep::go_on;
        },
        {}, GetParam().access));
    // The file system decides the listing order, so the entries are sorted. No name occurs twice
    // in this tree, which makes the name alone a sufficient key.
    std::ranges::sort(seen, {}, &Seen::name);
    EXPECT_THAT(seen,
                ElementsAre(Seen{"sub", 1, "dangling", EntryType::link},
                            Seen{"sub", 1, "inner", EntryType::folder},
                            Seen{"sub", 1, "pipe", EntryType::other}, Seen{"", 0, "sub", EntryType::folder},
                            Seen{"sub", 1, "to-folder", EntryType::link},
                            Seen{"sub/inner", 2, "x.txt", EntryType::file}));
}

TEST_P(FolderWalkTest, VisitorSkipsOrStops)
{
    tree.file("skipped/a");
    tree.file("kept/b");
    // Records each path before asking the step what to do, so an entry that is skipped or that
    // stops the walk still appears in the result.
    const auto walk_with = [this](const std::function<WalkStep(const WalkEntry&)>& step) {
        std::vector<std::string> paths;
        walk_folder(
            tree.path(),
            [&](const WalkEntry& entry) {
                paths.push_back(entry.relative_path());
                return step(entry);
            },
            {}, GetParam().access);
        std::ranges::sort(paths);
        return paths;
    };
    // Skipping drops "skipped/a" but not the folder's own entry, and leaves its sibling "kept" to
    // be walked as usual.
    EXPECT_THAT(walk_with([](const WalkEntry& e) {
                    return e.name() == "skipped" ? WalkStep::skip_contents : WalkStep::go_on;
                }),
                ElementsAre("kept", "kept/b", "skipped"));
    // Two folders wait in the top one, so a single path shows that the walk ended at once, without
    // finishing the listing.
    EXPECT_THAT(walk_with([](const WalkEntry&) { return WalkStep::stop; }), ::testing::SizeIs(1));

    std::stop_source stop;
    // The stop is requested before the walk begins, so no entry may be visited. The walk still
    // returns true: its result says that the folder could be opened, not that everything was seen.
    stop.request_stop();
    bool visited = false;
    EXPECT_TRUE(walk_folder(
        tree.path(),
        [&visited](const WalkEntry&) {
            visited = true;
            return WalkStep::go_on;
        },
        stop.get_token(), GetParam().access));
    EXPECT_FALSE(visited);
}

TEST_P(FolderWalkTest, WalkedFolderThatCannotBeOpened)
{
    tree.file("sub/a");
    tree.file("file");
    tree.symlink("via", tree.path("sub"));
    struct Case {
        std::string folder;
        bool opens;
    };
    // The two names with a NUL would open if they were cut at it: the first would become the tree
    // itself, the second "sub". The last case shows that a link given as the walked folder is
    // followed, unlike links met below it.
    for (const Case& c :
         {Case{tree.path("missing"), false}, Case{tree.path("file"), false}, Case{"", false},
          Case{tree.path() + std::string("\0/sub", 5), false},
          Case{tree.path("sub") + std::string("\0", 1), false}, Case{tree.path("via"), true}}) {
        std::vector<std::string> paths;
        EXPECT_EQ(walk_folder(
                      c.folder,
                      [&paths](const WalkEntry& entry) {
                          paths.push_back(entry.relative_path());
                          return WalkStep::go_on;
                      },
                      {}, GetParam().access),
                  c.opens)
            << c.folder;
        // "sub" holds just the file "a", so the link to it yields one path; a folder that does not
        // open yields none.
        EXPECT_EQ(paths.size(), c.opens ? 1U : 0U) << c.folder;
    }
}

// Every folder passed over below the walked one is named, at any depth,
// and the walk goes on beside it: one without any permission, one that can
// be listed but not entered (so its sub-folder cannot be opened).
TEST_P(FolderWalkTest, FoldersThatCannotBeListedAreNamed)
{
    tree.file("Locked/hidden.rpp");
    tree.file("a/b/Locked deeper/inner/hidden.rpp");
    tree.file("a/b/beside.rpp");
    tree.file("a/No entry/sub/hidden.rpp");
    tree.file("z/last.rpp");
    tree.lock("a/b/Locked deeper");
    // Set after the files below it exist, since without the execute permission nothing in the
    // folder could be reached to create them.
    fs::permissions(tree.path("a/No entry"), fs::perms::owner_read);
    tree.lock("Locked"); // last: the check that rights were given up looks at it
    const FolderAccess access = GetParam().access;
    const auto text = testing::run_without_privileges(tree.path("Locked"), [&] {
        // The visitor and the callback for unlisted folders share one text, a line for each
        // report: the kind, a tab, the path. It is taken apart again below.
        std::string out;
        walk_folder(
            tree.path(),
            [&out](const WalkEntry& entry) {
                if (entry.name().ends_with(".rpp")) {
                    out += "file\t" + entry.relative_path() + '\n';
                }
                return WalkStep::go_on;
            },
            [&out](std::string_view path) { out += "unlisted\t" + std::string(path) + '\n'; }, {}, access);
        return out;
    });
    // Done before the skip, which leaves the test at once, so the folder gets its permissions back
    // on either path.
    fs::permissions(tree.path("a/No entry"), fs::perms::owner_all);
    if (!text) {
        GTEST_SKIP() << "cannot give up the right to list every folder";
    }
    std::vector<std::string> lines;
    std::istringstream stream(*text);
    // Split at line ends and not at blanks, because some folder names here contain spaces.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    // No hidden.rpp is expected, nor "inner" below "Locked deeper": a folder that cannot be listed
    // is reported itself, and what it holds stays unknown.
    std::vector<std::string> expected{"file\ta/b/beside.rpp", "file\tz/last.rpp", "unlisted\tLocked",
                                      "unlisted\ta/b/Locked deeper"};
    // The POSIX set takes types from the listing; the portable one cannot
    // tell the type of an entry in a folder it cannot enter, so it sees no
    // sub-folder there.
    if (access == posix_working_folder) {
        expected.emplace_back("unlisted\ta/No entry/sub");
    }
    std::ranges::sort(lines);
    std::ranges::sort(expected);
    EXPECT_EQ(lines, expected);
}

// A NUL byte in a name never reaches the system: the part before it, which
// exists, is not what is looked at.
TEST_P(FolderWalkTest, NamesWithNulNameNothing)
{
    tree.file("file", "bytes");
    tree.folder("folder");
    const std::unique_ptr<OpenFolder> folder = open_folder_path(tree.path(), GetParam().access);
    ASSERT_TRUE(folder);
    // Shows that the plain name works, so the refusals below are due to the NUL and not to a
    // missing file.
    ASSERT_TRUE(folder->status("file", true));
    // The lengths are given because a string made from the bare literal would end at the first
    // NUL, and "file" would be tested instead.
    for (const std::string& name :
         {std::string("file\0x", 6), std::string("file\0", 5), std::string("\0", 1)}) {
        char buffer[8];
        EXPECT_FALSE(folder->status(name, true));
        EXPECT_FALSE(folder->read_head(name, buffer).opened);
        EXPECT_FALSE(folder->read_file(name, 100));
    }
    EXPECT_TRUE(folder->open_folder("folder", false));
    EXPECT_FALSE(folder->open_folder(std::string("folder\0", 7), false));
}

TEST_P(FolderWalkTest, ExaminesEntriesThroughTheirFolder)
{
    tree.file("sub/notes.txt", "0123456789");
    tree.file("sub/bundle.vst3/Contents/info.json", "{}");
    tree.symlink("sub/link.txt", "notes.txt");
    std::vector<std::string> found;
    walk_folder(
        tree.path(),
        [&found](const WalkEntry& entry) {
            if (entry.name() == "notes.txt") {
                EXPECT_EQ(entry.read_file(100), "0123456789");
                // The limit cuts the contents short and is not an error: with 4 the first four of
                // the ten bytes come back.
                EXPECT_EQ(entry.read_file(4), "0123");
                EXPECT_EQ(entry.status()->size, 10U);
            } else if (entry.name() == "link.txt") {
                // The argument decides whether a link is followed: true describes notes.txt behind
                // it, false the link itself.
                EXPECT_EQ(entry.status(true)->type, EntryType::file);
                EXPECT_EQ(entry.status(false)->type, EntryType::link);
                EXPECT_FALSE(entry.open_as_folder());
            } else if (entry.name() == "bundle.vst3") {
                const std::unique_ptr<OpenFolder> bundle = entry.open_as_folder();
                EXPECT_TRUE(bundle);
                // EXPECT_TRUE does not end the visitor, so a null folder has to be kept from the
                // call below.
                if (bundle) {
                    found.push_back(bundle->read_file("Contents/info.json", 100).value_or("?"));
                }
                // The bundle has been read through its own handle; skipping it keeps the walk from
                // listing its contents as well.
                return WalkStep::skip_contents;
            }
            return WalkStep::go_on;
        },
        {}, GetParam().access);
    EXPECT_THAT(found, ElementsAre("{}"));
}

INSTANTIATE_TEST_SUITE_P(FolderWalk, FolderWalkTest,
                         ::testing::Values(NamedAccess{"Posix", posix_working_folder},
                                           NamedAccess{"Portable", portable_working_folder}),
                         [](const auto& test) { return std::string(test.param.name); });

// Counts the entries of /proc/self/fd, which include the descriptor that the iterator itself holds
// while listing.
std::size_t open_descriptors()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Deeper than one path can name, with folders waiting at every level: all is
// walked, and the descriptors held stay within the limit.
TEST(FolderWalkDeep, AnyDepthFewDescriptors)
{
    TempTree tree;
    std::string deep = tree.path();
    std::size_t levels = 0;
    constexpr std::size_t sides = 10;
    // Each level adds 101 characters, a slash and 100 letters. With a PATH_MAX of 4096 and a short
    // temporary path this gives about 50 levels.
    while (deep.size() < PATH_MAX + 1000) {
        deep += '/' + std::string(100, 'd');
        ++levels;
        for (std::size_t i = 0; i < sides; ++i) {
            testing::make_deep_folders(deep + "/side" + std::to_string(i));
        }
    }
    testing::write_deep_file(deep + "/last.txt", 4, {{0, "last"}});

    const std::size_t before = open_descriptors();
    const auto walk = [&](std::size_t limit, std::string& last) {
        std::size_t most = 0;
        std::size_t entries = 0;
        walk_folder(
            tree.path(),
            [&](const WalkEntry& entry) {
                ++entries;
                // Measured at every entry, while the walk holds its folders open; afterwards they
                // would no longer be counted.
                most = std::max(most, open_descriptors());
                if (entry.name() == "last.txt") {
                    last = entry.read_file(100).value_or("?");
                    // The 9 is the length of "/last.txt", the 1 the slash between the tree's path
                    // and the relative one.
                    EXPECT_EQ(entry.relative_path().size() + tree.path().size() + 1, deep.size() + 9);
                }
                return WalkStep::go_on;
            },
            {}, posix_working_folder, limit);
        // Each level brings one folder of the chain and its ten side folders, and the last one the
        // file: 50 levels would give 551 entries.
        EXPECT_EQ(entries, (sides + 1) * levels + 1);
        return most - before;
    };
    std::string last;
    // A trial with ample room. If the chain's folder is listed last, its siblings are finished
    // before the descent and none wait, so few descriptors are used whatever the limit and the
    // check below would prove nothing.
    if (walk(1'000, last) <= 10) {
        GTEST_SKIP() << "this file system lists the chain's folder last at every level";
    }
    // The limit, the folder being listed, and the listing of /proc.
    EXPECT_LE(walk(8, last), 8U + 2U);
    EXPECT_EQ(last, "last");
}

// A folder closed while it waited, swapped for a link before its turn, is
// not entered through the link when it is opened again.
TEST(FolderWalkDeep, ReopenedFolderFollowsNoLink)
{
    TempTree tree;
    tree.file("a/b/one/deeper/x");
    tree.file("a/b/two/deeper/y");
    tree.file("elsewhere/b/one/deeper/z");
    tree.file("elsewhere/b/two/deeper/z");
    std::vector<std::string> paths;
    std::vector<std::string> unlisted;
    bool swapped = false;
    walk_folder(
        tree.path(),
        [&](const WalkEntry& entry) {
            paths.push_back(entry.relative_path());
            // True once, at the first entry inside "a/b". By then the top folder's listing is
            // complete, so "moved" is not met as an entry of its own.
            if (!swapped && entry.relative_path().starts_with("a/b/")) {
                // One folder is kept open at a time: "a/b" waits closed.
                fs::rename(tree.path("a"), tree.path("moved"));
                tree.symlink("a", tree.path("elsewhere"));
                swapped = true;
            }
            return WalkStep::go_on;
        },
        [&unlisted](std::string_view path) { unlisted.emplace_back(path); }, {}, posix_working_folder, 1);
    EXPECT_TRUE(swapped);
    EXPECT_THAT(paths, ::testing::Not(::testing::Contains(::testing::StartsWith("a/b/one/deeper/z"))));
    EXPECT_THAT(paths, ::testing::Not(::testing::Contains(::testing::StartsWith("a/b/two/deeper/z"))));
    // The same files are found under their real path, so their absence above is not for want of
    // being there to find.
    EXPECT_THAT(paths, ::testing::Contains("elsewhere/b/two/deeper/z"));
    // What could not be reached any more is named, not passed over in silence.
    for (const std::string folder : {"a/b/one", "a/b/two", "a/b/one/deeper", "a/b/two/deeper"}) {
        // The added slash asks for something below the folder; its own entry is not enough to
        // count it as walked.
        const bool walked =
            std::ranges::any_of(paths, [&](const std::string& p) { return p.starts_with(folder + "/"); });
        // A report for a folder also covers all below it: "a/b/one" accounts for "a/b/one/deeper".
        const bool named = std::ranges::any_of(
            unlisted, [&](const std::string& u) { return folder == u || folder.starts_with(u + "/"); });
        EXPECT_TRUE(walked || named) << folder;
    }
    EXPECT_THAT(unlisted, ::testing::Not(IsEmpty()));
}

} // namespace
} // namespace vireloup
