/*
 * Builds a small song library in a temporary tree, lists it and compares the result with the exact
 * paths expected. The fixture's helper takes the listing without the right to read one locked
 * folder, carries it back as text and rebuilds it; an empty optional makes the calling test skip.
 * Tests whose result does not depend on the locked folder call the listing functions directly. A
 * table at the end checks the two name rules, project file and time-stamped backup, without
 * touching the disk.
 */
#include "project/project_folders.hpp"
#include "temp_tree.hpp"
#include "without_privileges.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::TempTree;

// A library as users keep one: a folder per song with Reaper's backups and
// autosaves beside the projects, renders, templates, links and a folder that
// cannot be listed.
class ProjectFolderTest : public ::testing::Test {
protected:
    ProjectFolderTest()
    {
        lib.file("Song A/Song A.rpp");
        lib.file("Song A/Song A.rpp-bak");
        lib.file("Song A/Song A.RPP-UNDO");
        lib.file("Song A/Song A-2024-03-05_1432.rpp"); // not in Backups: kept
        lib.file("Song A/Backups/Song A-2024-03-05_1432.rpp");
        lib.file("Song A/Backups/Song A-2024-03-05_143210.RPP");
        lib.file("Song A/Backups/Song A-2024-03-05_1432.rpp-bak");
        lib.file("Song A/Backups/untitled-2023-11-30_0905.rpp-bak");
        lib.file("Song A/Backups/Notes.rpp");             // no time stamp: kept
        lib.file("Song A/Backups/Song A-2024-03-05.rpp"); // no time: kept
        lib.file("Song A/Media/take 1.wav");
        lib.file("song b/SONG B.RPP");
        lib.file("song b/backups/song b-2021-01-02_030405.rpp");
        lib.file("Album/Track 1/mix.Rpp");
        lib.file("Album/Track 1/vocals.RTrackTemplate");
        lib.file("Album/chain.RfxChain");
        lib.file("Album/Track 1 (old)/mix.rpp");
        lib.file("Album/.hidden/draft.rpp");
        // A folder may be named like a project. It is walked and not listed itself, so the
        // expected entry is its inner.rpp.
        lib.file("Folder.rpp/inner.rpp");
        lib.file("Locked/secret.rpp");
        // Project names on things that are not plain files: Alias.rpp leads to a real file and is
        // expected under its own path, while the dangling link, the link to a folder and the pipe
        // must not appear.
        lib.symlink("Alias.rpp", lib.path("Song A/Song A.rpp"));
        lib.symlink("Dangling.rpp", lib.path("missing.rpp"));
        lib.symlink("ToFolder.rpp", lib.path("Album"));
        lib.fifo("pipe.rpp");
        outside.file("elsewhere.rpp");
        // The walk must not enter this link, or elsewhere.rpp would turn up in the listing of the
        // whole library.
        lib.symlink("Linked", outside.path());
        // Locked after secret.rpp is written, so that the closed folder really holds a project the
        // listing cannot reach.
        lib.lock("Locked");
    }

    // The listing as seen by a user who cannot read "Locked".
    std::optional<ProjectFolderListing> list(const std::string& folder, bool with_templates)
    {
        // The callback hands back a string, so the listing is flattened to one tagged line per
        // entry and parsed again below. Paths in the fixture must therefore hold no line break.
        const auto text = testing::run_without_privileges(lib.path("Locked"), [&] {
            const ProjectFolderListing listing = list_project_folder(folder, with_templates);
            std::string out = listing.listed ? "listed\n" : "not listed\n";
            for (const std::string& file : listing.files) {
                out += "file\t" + file + '\n';
            }
            for (const std::string& file : listing.skipped_backups) {
                out += "skipped\t" + file + '\n';
            }
            for (const std::string& unlisted : listing.unlisted_folders) {
                out += "unlisted\t" + unlisted + '\n';
            }
            return out;
        });
        // No text means the listing could not be run without privileges; callers skip instead of
        // failing.
        if (!text) {
            return std::nullopt;
        }
        ProjectFolderListing listing;
        std::istringstream lines(*text);
        std::string line;
        while (std::getline(lines, line)) {
            // The line "not listed" matches no branch and leaves the flag at its default.
            if (line == "listed") {
                listing.listed = true;
            } else if (line.starts_with("file\t")) {
                // The offsets are the tag lengths with their tab: 5 for "file", 8 for "skipped", 9
                // for "unlisted". A tag that is renamed needs its offset changed too.
                listing.files.push_back(line.substr(5));
            } else if (line.starts_with("skipped\t")) {
                listing.skipped_backups.push_back(line.substr(8));
            } else if (line.starts_with("unlisted\t")) {
                listing.unlisted_folders.push_back(line.substr(9));
            }
        }
        return listing;
    }

    TempTree lib;
    TempTree outside;
};

TEST_F(ProjectFolderTest, ListsEveryProjectOnceSortedByPath)
{
    const auto listing = list(lib.path(), false);
    if (!listing) {
        GTEST_SKIP() << "cannot give up the right to list every folder";
    }
    const std::string root = lib.path() + "/";
    EXPECT_TRUE(listing->listed);
    // Paths are ordered folder by folder, not as whole strings: "Track 1/" comes before "Track 1
    // (old)/", although a blank sorts before a slash. Case counts, so "Song A" precedes "song b".
    EXPECT_THAT(listing->files, ElementsAreArray({
                                    root + "Album/.hidden/draft.rpp",
                                    root + "Album/Track 1/mix.Rpp",
                                    root + "Album/Track 1 (old)/mix.rpp",
                                    root + "Alias.rpp",
                                    root + "Folder.rpp/inner.rpp",
                                    root + "Song A/Backups/Notes.rpp",
                                    root + "Song A/Backups/Song A-2024-03-05.rpp",
                                    root + "Song A/Song A-2024-03-05_1432.rpp",
                                    root + "Song A/Song A.rpp",
                                    root + "song b/SONG B.RPP",
                                }));
    // The folder name "backups" matches in either case. The .rpp-bak files beside these are not
    // reported as skipped, because they are no projects in the first place.
    EXPECT_THAT(listing->skipped_backups, ElementsAre(root + "Song A/Backups/Song A-2024-03-05_1432.rpp",
                                                      root + "Song A/Backups/Song A-2024-03-05_143210.RPP",
                                                      root + "song b/backups/song b-2021-01-02_030405.rpp"));
    // Its projects are missing: it is named.
    EXPECT_THAT(listing->unlisted_folders, ElementsAre(root + "Locked"));
}

TEST_F(ProjectFolderTest, TemplatesAndChainsOnlyWhenAsked)
{
    const auto listing = list(lib.path("Album") + "/", true);
    if (!listing) {
        GTEST_SKIP() << "cannot give up the right to list every folder";
    }
    // The folder as given, with its separator, then the path below it.
    const std::string root = lib.path("Album") + "/";
    // An upper-case T sorts before a lower-case c, which puts chain.RfxChain last.
    EXPECT_THAT(listing->files, ElementsAre(root + ".hidden/draft.rpp", root + "Track 1/mix.Rpp",
                                            root + "Track 1/vocals.RTrackTemplate",
                                            root + "Track 1 (old)/mix.rpp", root + "chain.RfxChain"));
    EXPECT_THAT(listing->unlisted_folders, IsEmpty());
}

TEST_F(ProjectFolderTest, FolderThatCannotBeListed)
{
    // The explicit length 7 keeps the NUL inside the string. Code that stopped at the NUL would
    // list the library root and succeed, so this case must fail like the missing folder, the plain
    // file and the empty name.
    for (const std::string& folder : {lib.path("missing"), lib.path("Song A/Song A.rpp"),
                                      lib.path() + std::string("\0/Album", 7), std::string()}) {
        const ProjectFolderListing listing = list_project_folder(folder, true);
        EXPECT_FALSE(listing.listed) << folder;
        EXPECT_THAT(listing.files, IsEmpty()) << folder;
    }
    // A listed link to a folder is followed.
    const ProjectFolderListing via_link = list_project_folder(lib.path("Linked"), false);
    // This differs from a link met during the walk, which is left alone.
    EXPECT_TRUE(via_link.listed);
    EXPECT_THAT(via_link.files, ElementsAre(lib.path("Linked/elsewhere.rpp")));
}

TEST_F(ProjectFolderTest, CountsAsItGoesAndStopsWhenAsked)
{
    std::vector<std::size_t> counts;
    // The callback gets the running total after each file taken. Album holds three projects, and
    // its track template and chain are not counted because templates are off.
    const auto files = list_project_folder(lib.path("Album"), false, {}, [&counts](std::size_t taken) {
                           counts.push_back(taken);
                       }).files;
    EXPECT_THAT(counts, ElementsAre(1U, 2U, 3U));
    EXPECT_EQ(files.size(), 3U);

    std::stop_source stop;
    // Stopping before the call means the walk finds nothing, even though the library is full of
    // projects.
    stop.request_stop();
    EXPECT_THAT(list_project_files(lib.path(), true, stop.get_token()), IsEmpty());
}

TEST(ProjectFileNames, WhatIsTakenAndWhatIsABackup)
{
    // The first two flags are the expected answers of the project rule without and with templates;
    // the last one is the backup rule.
    struct Case {
        const char* name;
        bool project;
        bool with_templates;
        bool backup;
    };
    // A backup name needs some text, a hyphen, a date with two-digit month and day, an underscore
    // and four or six time digits. So _1432 and _143210 pass, while _14321 with five digits does
    // not, nor does a stamp with nothing before it.
    for (const Case& c : {
             Case{"Song.rpp", true, true, false},
             Case{"Song.RPP", true, true, false},
             Case{".rpp", true, true, false},
             Case{"Song.rpp-bak", false, false, false},
             Case{"Song.rpp.bak", false, false, false},
             Case{"Song.rpp-undo", false, false, false},
             Case{"Song.rp", false, false, false},
             Case{"Vox.RTrackTemplate", false, true, false},
             Case{"Vox.rtracktemplate", false, true, false},
             Case{"Bus.RfxChain", false, true, false},
             Case{"Song-2024-03-05_1432.rpp", true, true, true},
             Case{"Song-2024-03-05_143210.RPP", true, true, true},
             Case{"My Song - Mix 2-2024-12-31_2359.rpp", true, true, true},
             Case{"-2024-03-05_1432.rpp", true, true, false},
             Case{"Song-2024-03-05_14321.rpp", true, true, false},
             Case{"Song-2024-3-05_1432.rpp", true, true, false},
             Case{"Song_2024-03-05_1432.rpp", true, true, false},
             Case{"Song-2024-03-05 1432.rpp", true, true, false},
             Case{"Song-2024-03-05.rpp", true, true, false},
             Case{"Song v2.rpp", true, true, false},
         }) {
        EXPECT_EQ(is_project_file_name(c.name, false), c.project) << c.name;
        EXPECT_EQ(is_project_file_name(c.name, true), c.with_templates) << c.name;
        // This rule sees the name alone. Whether the file lies in a backup folder is decided by
        // the listing, which is why a stamped project beside Song A.rpp is kept there.
        EXPECT_EQ(is_timestamped_backup_name(c.name), c.backup) << c.name;
    }
}

} // namespace
} // namespace vireloup
