/*
 * Builds temporary trees, scans them and compares key, file name and path of what was found. The
 * parameterised tests run with the POSIX folder access and with the portable one, so both must
 * give the same results. The race tests wrap the POSIX access so that a hook runs at each listing
 * and can change the tree or stop the scan half-way. ElementsAre is used where the order of the
 * inventory is part of the expectation.
 */
#include "common/folder_access.hpp"
#include "deep_tree.hpp"
#include "inventory/plugin_inventory.hpp"
#include "inventory/plugin_walk.hpp"
#include "inventory/vst_dll_test.hpp"
#include "temp_tree.hpp"
#include "without_privileges.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempTree;
using ::testing::UnorderedElementsAre;

// key, file, path
using Row = std::tuple<std::string, std::string, std::string>;

// Keeps the order in which the inventory iterates, since several tests check that a key stays
// where it was first recorded.
std::vector<Row> rows(const PluginInventory& inventory)
{
    std::vector<Row> out;
    for (const auto& [key, info] : inventory) {
        out.emplace_back(key, info.file, info.path);
    }
    return out;
}

// Packs the rows into one string, the form in which run_without_privileges hands back a result;
// from_text reverses it. A tab or newline inside a name would shift the fields.
std::string to_text(const std::vector<Row>& found)
{
    std::string text;
    for (const auto& [key, file, path] : found) {
        text += key + '\t' + file + '\t' + path + '\n';
    }
    return text;
}

std::vector<Row> from_text(const std::string& text)
{
    std::vector<Row> found;
    std::istringstream lines(text);
    std::string key, file, path;
    while (std::getline(lines, key, '\t') && std::getline(lines, file, '\t') && std::getline(lines, path)) {
        found.emplace_back(key, file, path);
    }
    return found;
}

struct NamedAccess {
    const char* name;
    FolderAccess access;
};

// GoogleTest finds this overload by argument-dependent lookup; without it, failures would show the
// parameter as raw bytes.
void PrintTo(const NamedAccess& access, std::ostream* out)
{
    *out << access.name;
}

// GoogleTest builds a new fixture for each test and parameter, so tree starts empty and no test
// sees another's files.
class ScanTest : public ::testing::TestWithParam<NamedAccess> {
protected:
    std::vector<Row> scan(const std::vector<std::string>& folders, Platform platform = Platform::Linux)
    {
        return rows(scan_plugin_folders(folders, platform, GetParam().access, {}));
    }
    TempTree tree;
};

TEST_P(ScanTest, NothingListedOrNothingThere)
{
    tree.file("Plain.vst3");
    tree.file("AFile.txt");
    EXPECT_THAT(scan({}), IsEmpty());
    // A listed path must be a folder: Plain.vst3 would match by name, but it gives nothing until
    // the folder holding it is listed.
    EXPECT_THAT(scan({tree.path("missing"), tree.path("AFile.txt"), tree.path("Plain.vst3"), ""}), IsEmpty());
    EXPECT_THAT(scan({tree.path("missing"), tree.path()}),
                ElementsAre(Row{"Plain", "Plain.vst3", tree.path("Plain.vst3")}));

    // A listed link is followed to its folder; a dangling one gives nothing.
    TempTree links;
    links.symlink("via", tree.path());
    links.symlink("dangling", tree.path("missing"));
    EXPECT_THAT(scan({links.path("dangling"), links.path("via")}),
                ElementsAre(Row{"Plain", "Plain.vst3", links.path("via/Plain.vst3")}));

    // A NUL byte names no file: the folder before it is not the one listed.
    tree.file("sub/Below.vst3");
    // The length is given because the constructor would otherwise stop at the NUL: the five bytes
    // are the NUL, the slash and "sub". A path cut at the NUL would name tree.path() itself and
    // wrongly find Plain.vst3.
    const std::string with_nul = tree.path() + std::string("\0/sub", 5);
    EXPECT_THAT(scan({with_nul, tree.path() + std::string("\0", 1)}), IsEmpty());
    EXPECT_THAT(scan({with_nul, tree.path("sub")}),
                ElementsAre(Row{"Below", "Below.vst3", tree.path("sub/Below.vst3")}));
}

TEST_P(ScanTest, Vst3BundleGivesOneEntryWithTheInnerFile)
{
    // The bundle folder and the file inside it both match .vst3 and share the key Synth, so only
    // one path can remain, and it must be the inner one.
    tree.file("Vendor/Synth.vst3/Contents/x86_64-win/Synth.vst3", "binary");
    tree.file("Vendor/Synth.vst3/Contents/Resources/moduleinfo.json", "{}");
    tree.file("Vendor/Synth.vst3/desktop.ini");
    EXPECT_THAT(scan({tree.path()}),
                ElementsAre(Row{"Synth", "Synth.vst3",
                                tree.path("Vendor/Synth.vst3/Contents/x86_64-win/Synth.vst3")}));
}

TEST_P(ScanTest, PatternsRecordInTheirOrderAndLaterOnesReplace)
{
    // Whatever the listing order: the .dll matches first, then .vst3, then .vst.
    tree.file("Alpha.vst");
    tree.file("Beta.vst3");
    tree.plugin_dll("Gamma.dll");
    EXPECT_THAT(scan({tree.path()}), ElementsAre(Row{"Gamma", "Gamma.dll", tree.path("Gamma.dll")},
                                                 Row{"Beta", "Beta.vst3", tree.path("Beta.vst3")},
                                                 Row{"Alpha", "Alpha.vst", tree.path("Alpha.vst")}));

    // The X files share one key and are recorded as .dll, .vst3, .vst, so X.vst remains. Y shows
    // that pattern order outranks depth: sub/Y.dll lies deeper, yet Y.vst3 in the top folder
    // replaces it.
    TempTree same_stem;
    same_stem.plugin_dll("X.dll");
    same_stem.file("sub/X.vst3");
    same_stem.file("sub/deeper/X.vst");
    same_stem.plugin_dll("sub/Y.dll");
    same_stem.file("Y.vst3");
    EXPECT_THAT(scan({same_stem.path()}),
                UnorderedElementsAre(Row{"X", "X.vst", same_stem.path("sub/deeper/X.vst")},
                                     Row{"Y", "Y.vst3", same_stem.path("Y.vst3")}));
}

TEST_P(ScanTest, LaterFolderWinsWhileTheKeyKeepsItsPlace)
{
    tree.file("first/Shared.vst3");
    tree.file("first/Beta.vst");
    tree.file("second/Shared.vst");
    tree.file("second/Delta.vst3");
    tree.plugin_dll("first/Kept.dll");
    tree.file_of_size("second/Kept.dll", 1'000, {{0, "MZ"}}); // rejected: replaces nothing
    // The first folder records Kept, Shared and Beta in pattern order. In the second, Delta.vst3
    // is appended and Shared.vst overwrites the value of Shared without moving it, so the order
    // ends as Kept, Shared, Beta, Delta.
    EXPECT_THAT(scan({tree.path("first"), tree.path("second")}),
                ElementsAre(Row{"Kept", "Kept.dll", tree.path("first/Kept.dll")},
                            Row{"Shared", "Shared.vst", tree.path("second/Shared.vst")},
                            Row{"Beta", "Beta.vst", tree.path("first/Beta.vst")},
                            Row{"Delta", "Delta.vst3", tree.path("second/Delta.vst3")}));
}

TEST_P(ScanTest, OverlappingFoldersGiveOneEntryPerStem)
{
    tree.file("A.vst3");
    tree.file("sub/B.vst3");
    // Listing sub first gives B the first place; its parent then adds A and finds B again under
    // the same path. The trailing slash of the third form vanishes in the native form, so it
    // changes nothing.
    EXPECT_THAT(
        scan({tree.path("sub"), tree.path(), tree.path() + "/"}),
        ElementsAre(Row{"B", "B.vst3", tree.path("sub/B.vst3")}, Row{"A", "A.vst3", tree.path("A.vst3")}));
}

TEST_P(ScanTest, StemsDifferingInCaseStayApart)
{
    tree.file("one/Echo.vst3");
    tree.file("two/echo.vst3");
    const std::vector<std::string> folders{tree.path("one"), tree.path("two")};
    EXPECT_THAT(scan(folders), ElementsAre(Row{"Echo", "Echo.vst3", tree.path("one/Echo.vst3")},
                                           Row{"echo", "echo.vst3", tree.path("two/echo.vst3")}));
    // Even under Windows rules the keys keep their letter case apart, though the extension
    // patterns ignore it there.
    EXPECT_EQ(scan(folders, Platform::Windows).size(), 2U);
}

TEST_P(ScanTest, EntriesOfEveryKindMatchByName)
{
    tree.file("My.Plugin.vst3");
    tree.file(".hidden.vst3");
    tree.file(".vst3");
    tree.file(".config/Tucked.vst");
    // The literal is split after \x89 because a hex escape takes in all hex digits that follow,
    // and the c of "cho" is one.
    tree.file("\xc3\x89"
              "cho \xe2\x9c\x93.vst3");
    // Both folders share the key Folder, and .vst3 is recorded after .dll, so the entry is
    // Folder.vst3 whatever the other one gives.
    tree.folder("Folder.vst3");
    tree.folder("Folder.dll");
    tree.file("EmptyFile.vst");
    tree.file("target/Inner.vst3");
    // A link counts by its own name, but the walk does not go through it, so Inner keeps its path
    // under target. Dangling.dll cannot be examined and still counts.
    tree.symlink("Linked.vst3", tree.path("target"));
    tree.symlink("linked", tree.path("target"));
    tree.symlink("Dangling.dll", tree.path("nowhere.dll"));
    tree.file("notes.txt");
    EXPECT_THAT(scan({tree.path()}),
                UnorderedElementsAre(Row{"Dangling", "Dangling.dll", tree.path("Dangling.dll")},
                                     Row{"My.Plugin", "My.Plugin.vst3", tree.path("My.Plugin.vst3")},
                                     Row{".hidden", ".hidden.vst3", tree.path(".hidden.vst3")},
                                     Row{".vst3", ".vst3", tree.path(".vst3")},
                                     Row{"Tucked", "Tucked.vst", tree.path(".config/Tucked.vst")},
                                     Row{"\xc3\x89"
                                         "cho \xe2\x9c\x93",
                                         "\xc3\x89"
                                         "cho \xe2\x9c\x93.vst3",
                                         tree.path("\xc3\x89"
                                                   "cho \xe2\x9c\x93.vst3")},
                                     Row{"Folder", "Folder.vst3", tree.path("Folder.vst3")},
                                     Row{"EmptyFile", "EmptyFile.vst", tree.path("EmptyFile.vst")},
                                     Row{"Inner", "Inner.vst3", tree.path("target/Inner.vst3")},
                                     Row{"Linked", "Linked.vst3", tree.path("Linked.vst3")}));
}

TEST_P(ScanTest, ListedFolderIsNoCandidate)
{
    tree.file("Outer.vst3/Outer.vst3");
    tree.file("Outer.vst3/Other.vst");
    tree.folder("Empty.vst3");
    EXPECT_THAT(scan({tree.path("Outer.vst3"), tree.path("Empty.vst3")}),
                ElementsAre(Row{"Outer", "Outer.vst3", tree.path("Outer.vst3/Outer.vst3")},
                            Row{"Other", "Other.vst", tree.path("Outer.vst3/Other.vst")}));
}

TEST_P(ScanTest, PassesOverLoopsAndSpecialFiles)
{
    tree.symlink("sub/loop", ".");
    tree.symlink("sub/up", "..");
    tree.symlink("sub/Loop.vst3", "Loop.vst3");
    // Opening a pipe for reading can block until a writer comes, and /dev/zero never ends, so a
    // scan that read these like plain files might not return. Loop.vst3 links to itself and still
    // counts, by name alone.
    tree.fifo("sub/Pipe.dll");
    tree.socket("sub/Sock.dll");
    tree.symlink("sub/Zero.dll", "/dev/zero");
    tree.file("sub/deeper/Kept.vst3");
    EXPECT_THAT(scan({tree.path()}),
                UnorderedElementsAre(Row{"Loop", "Loop.vst3", tree.path("sub/Loop.vst3")},
                                     Row{"Kept", "Kept.vst3", tree.path("sub/deeper/Kept.vst3")}));
}

TEST_P(ScanTest, UnlistableSubFolderIsPassedOver)
{
    tree.file("Open/A.vst3");
    tree.file("Locked.vst3/B.vst3");
    tree.file("Locked/deeper/C.vst3");
    tree.file("Z/Z.vst3");
    // Locking comes last, once the files below are in place. Locked.vst3 is still matched by its
    // name in the parent's listing; only what lies inside it is out of reach.
    tree.lock("Locked.vst3");
    tree.lock("Locked");
    // A privileged user can list a folder whatever its mode, so the scan has to run with those
    // rights given up. Where that is impossible the locks would prove nothing, and the test is
    // skipped.
    const std::optional<std::string> found =
        testing::run_without_privileges(tree.path("Locked"), [this] { return to_text(scan({tree.path()})); });
    if (!found) {
        GTEST_SKIP() << "cannot give up the right to list every folder";
    }
    EXPECT_THAT(from_text(*found),
                UnorderedElementsAre(Row{"A", "A.vst3", tree.path("Open/A.vst3")},
                                     Row{"Locked", "Locked.vst3", tree.path("Locked.vst3")},
                                     Row{"Z", "Z.vst3", tree.path("Z/Z.vst3")}))
        << *found;
}

TEST_P(ScanTest, PathsBeginWithTheFolderInNativeForm)
{
    tree.file("sub/Old/X.vst3");
    EXPECT_THAT(scan({tree.path() + "//sub/./"}),
                ElementsAre(Row{"X", "X.vst3", tree.path("sub/Old/X.vst3")}));

    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is restored before the results are
    // checked. "." keeps its dot in the paths, giving ./Old/X.vst3, while Old/ only loses its
    // slash.
    std::filesystem::current_path(tree.path("sub"));
    const std::vector<Row> from_dot = scan({"."});
    const std::vector<Row> from_dot_slash = scan({"./"});
    const std::vector<Row> from_relative = scan({"Old/"});
    std::filesystem::current_path(previous);
    EXPECT_THAT(from_dot, ElementsAre(Row{"X", "X.vst3", "./Old/X.vst3"}));
    EXPECT_THAT(from_dot_slash, ElementsAre(Row{"X", "X.vst3", "./Old/X.vst3"}));
    EXPECT_THAT(from_relative, ElementsAre(Row{"X", "X.vst3", "Old/X.vst3"}));
}

TEST_P(ScanTest, WindowsRulesIgnoreCaseAndUseBackslashes)
{
    tree.plugin_dll("Upper.DLL");
    tree.file_of_size("Tiny.Dll", 100, {{0, "MZ"}});
    tree.file("Mixed.VsT3");
    tree.file("sub/low.vst");
    std::string windows_root = tree.path();
    // The scan reads real folders of this machine but shows paths by Windows rules, so the root is
    // expected with backslashes too. Tiny.Dll matches by name and is turned down after its content
    // is examined.
    std::replace(windows_root.begin(), windows_root.end(), '/', '\\');
    EXPECT_THAT(scan({tree.path() + "/"}, Platform::Windows),
                ElementsAre(Row{"Upper", "Upper.DLL", windows_root + "\\Upper.DLL"},
                            Row{"Mixed", "Mixed.VsT3", windows_root + "\\Mixed.VsT3"},
                            Row{"low", "low.vst", windows_root + "\\sub\\low.vst"}));
    EXPECT_THAT(scan({tree.path()}, Platform::Linux),
                ElementsAre(Row{"low", "low.vst", tree.path("sub/low.vst")}));
}

TEST_P(ScanTest, StopsWhenAsked)
{
    tree.file("A.vst3");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THAT(
        rows(scan_plugin_folders({tree.path()}, Platform::Linux, GetParam().access, stop.get_token())),
        IsEmpty());
}

// Below the longest path a system call takes, entries are still found and
// examined: a tiny .dll there is no plug-in, a real one is.
TEST(InventoryScanDeep, DepthDoesNotMatter)
{
    TempTree tree;
    std::string deep = tree.path();
    // Each round adds 201 characters, a slash and a name of 200, so a single name stays below the
    // usual limit of 255 while the whole path passes PATH_MAX. An ordinary open of such a path
    // fails, hence the helper that writes the files.
    while (deep.size() < PATH_MAX + 500) {
        deep += '/' + std::string(200, 'd');
    }
    testing::write_deep_file(deep + "/Deep.vst3", 0);
    testing::write_deep_file(deep + "/Tiny.dll", 12, {{0, "MZ"}});
    testing::write_deep_file(deep + "/Real.dll", 60'000, {{0, "MZ"}, {100, "VSTPluginMain"}});
    testing::write_deep_file(deep + "/below/Lower.vst", 0);
    EXPECT_THAT(rows(get_plugin_files_from_folders({tree.path()}, Platform::Linux)),
                UnorderedElementsAre(Row{"Real", "Real.dll", deep + "/Real.dll"},
                                     Row{"Deep", "Deep.vst3", deep + "/Deep.vst3"},
                                     Row{"Lower", "Lower.vst", deep + "/below/Lower.vst"}));
    // The same by path: the test opens the folders on the way one by one.
    EXPECT_FALSE(is_valid_vst_dll(deep + "/Tiny.dll"));
    EXPECT_TRUE(is_valid_vst_dll(deep + "/Real.dll"));
    // A listed folder deeper than a path can name is walked all the same.
    EXPECT_THAT(rows(get_plugin_files_from_folders({deep + "/below"}, Platform::Linux)),
                ElementsAre(Row{"Lower", "Lower.vst", deep + "/below/Lower.vst"}));
}

// A listing hook: given the folder's path, the real folder and the visitor.
using ListHook = std::function<bool(const std::string& path, OpenFolder& inner, const EntryVisitor& visit)>;
// hooked_working_folder takes no arguments, so a hook can reach HookedFolder only through this
// pointer. It is set while scan_with_hook runs and must not be null when list is called.
const ListHook* list_hook = nullptr;

// The POSIX set with every listing going through `list_hook`.
class HookedFolder final : public OpenFolder {
public:
    HookedFolder(std::unique_ptr<OpenFolder> inner, std::string path)
        : inner_(std::move(inner)), path_(std::move(path))
    {
    }
    bool list(const EntryVisitor& visit) override { return (*list_hook)(path_, *inner_, visit); }
    // The opened folder is wrapped again, so the hook also sees the listings further down. A null
    // result is passed on unwrapped, as a failure to open.
    std::unique_ptr<OpenFolder> open_folder(std::string_view name, bool follow_link) const override
    {
        std::unique_ptr<OpenFolder> folder = inner_->open_folder(name, follow_link);
        if (!folder) {
            return nullptr;
        }
        // The path starts empty at the working folder, so an absolute name opened from there
        // stands as given and hooks can compare it with tree.path().
        const std::string path = path_.empty() ? std::string(name) : path_ + "/" + std::string(name);
        return std::make_unique<HookedFolder>(std::move(folder), path);
    }
    std::optional<EntryStatus> status(std::string_view name, bool follow_link) const override
    {
        return inner_->status(name, follow_link);
    }
    HeadRead read_head(std::string_view name, std::span<char> buffer) const override
    {
        return inner_->read_head(name, buffer);
    }
    std::unique_ptr<OpenFile> open_plain_file(std::string_view name) const override
    {
        return inner_->open_plain_file(name);
    }

private:
    std::unique_ptr<OpenFolder> inner_;
    std::string path_;
};

std::unique_ptr<OpenFolder> hooked_working_folder()
{
    return std::make_unique<HookedFolder>(posix_working_folder(), "");
}

std::vector<Row> scan_with_hook(const std::vector<std::string>& folders, const ListHook& hook,
                                const std::stop_token& stop = {})
{
    // The pointer refers to the caller's hook, which outlives the scan, and is cleared afterwards.
    // As it is shared, only one hooked scan may run at a time.
    list_hook = &hook;
    std::vector<Row> found = rows(scan_plugin_folders(folders, Platform::Linux, hooked_working_folder, stop));
    list_hook = nullptr;
    return found;
}

TEST(InventoryScanRaces, VanishedEntriesArePassedOver)
{
    TempTree tree;
    tree.file("sub/Kept.vst3");
    // The listed folder's listing also reports a folder and a .dll that are
    // not (or no longer) there.
    const ListHook vanished = [&tree](const std::string& path, OpenFolder& inner, const EntryVisitor& visit) {
        const bool listed = inner.list(visit);
        // The two invented entries are reported only in the listed folder and only after a listing
        // that returned true. A false from the visitor ends the chain and becomes the hook's
        // result.
        return listed && (path != tree.path() ||
                          (visit("Gone", EntryType::folder) && visit("Gone.dll", EntryType::file)));
    };
    // A vanished .dll cannot be examined, so it counts as a plug-in; the
    // vanished folders are passed over and the walk goes on.
    EXPECT_THAT(scan_with_hook({tree.path()}, vanished),
                UnorderedElementsAre(Row{"Kept", "Kept.vst3", tree.path("sub/Kept.vst3")},
                                     Row{"Gone", "Gone.dll", tree.path("Gone.dll")}));
}

TEST(InventoryScanRaces, WalksEachRealFolderOnceAndNoLink)
{
    TempTree tree;
    tree.symlink("sub/loop", ".");
    tree.symlink("sub/up", "..");
    tree.symlink("sub/Linked.vst3", tree.path("sub/deeper"));
    tree.file("sub/deeper/Kept.vst3");
    tree.file("X.vst3/Contents/X.vst3");
    std::vector<std::string> listed;
    const ListHook note = [&listed](const std::string& path, OpenFolder& inner, const EntryVisitor& visit) {
        listed.push_back(path);
        return inner.list(visit);
    };
    scan_with_hook({tree.path()}, note);
    // Five folders, once each: a repeat through loop, up or Linked.vst3 would add a path and fail
    // the match. Bundles are walked like other folders, which is why X.vst3/Contents is here.
    EXPECT_THAT(listed, UnorderedElementsAre(tree.path(), tree.path("sub"), tree.path("sub/deeper"),
                                             tree.path("X.vst3"), tree.path("X.vst3/Contents")));
}

TEST(InventoryScanRaces, StopPartWayKeepsWhatWasFound)
{
    TempTree tree;
    tree.file("Top.vst3");
    tree.file("sub/Below.vst3");
    tree.file("other/Elsewhere.vst");
    std::stop_source stop;
    const ListHook list_then_stop = [&stop](const std::string&, OpenFolder& inner,
                                            const EntryVisitor& visit) {
        // The request comes after the first listing, so Top, already read from it, is still
        // recorded, while sub and the second listed folder are not walked any more.
        const bool listed = inner.list(visit);
        stop.request_stop();
        return listed;
    };
    EXPECT_THAT(scan_with_hook({tree.path(), tree.path("other")}, list_then_stop, stop.get_token()),
                ElementsAre(Row{"Top", "Top.vst3", tree.path("Top.vst3")}));
}

// A sub-folder swapped for a link to elsewhere after its parent was listed is
// not entered.
TEST(InventoryScanRaces, FolderSwappedForLinkIsNotEntered)
{
    TempTree tree;
    tree.file("sub/Own.vst3");
    tree.file("elsewhere/Foreign.vst3");
    const ListHook swap = [&tree](const std::string& path, OpenFolder& inner, const EntryVisitor& visit) {
        const bool listed = inner.list(visit);
        if (path == tree.path()) {
            // The listing reported sub as a folder, but it is a link by the time it would be
            // opened, and Own has moved to a name the listing did not have. Foreign is found only
            // under elsewhere, which the walk enters as a folder of its own.
            std::filesystem::rename(tree.path("sub"), tree.path("moved"));
            tree.symlink("sub", tree.path("elsewhere"));
        }
        return listed;
    };
    EXPECT_THAT(scan_with_hook({tree.path()}, swap),
                UnorderedElementsAre(Row{"Foreign", "Foreign.vst3", tree.path("elsewhere/Foreign.vst3")}));
}

// The lambda turns the parameter's name into the test's suffix, so a failure shows which access it
// came from. GoogleTest accepts only letters, digits and underscores there, and the names must
// differ.
INSTANTIATE_TEST_SUITE_P(InventoryScan, ScanTest,
                         ::testing::Values(NamedAccess{"Posix", posix_working_folder},
                                           NamedAccess{"Portable", portable_working_folder}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vireloup
