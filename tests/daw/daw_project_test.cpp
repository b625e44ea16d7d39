// Which files are other DAWs' projects, which of them are the DAWs' own
// copies, and how one is read from disk.

#include "common/temp_dir.hpp"
#include "daw/daw_project.hpp"
#include "daw_fixtures.hpp"
#include "project/project_folders.hpp"
#include "project/read_fx_references.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vireloup {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(DawProject, FormatByExtensionInAnyLetterCase)
{
    const struct {
        const char* name;
        std::optional<ProjectFormat> format;
    } cases[] = {
        {"Song.als", ProjectFormat::AbletonLive},
        {"/a/b/Song.ALS", ProjectFormat::AbletonLive},
        {"C:\\a\\x.DawProject", ProjectFormat::DawProject},
        {"x.song", ProjectFormat::StudioOne},
        {"x.flp", ProjectFormat::FlStudio},
        {"x.cpr", ProjectFormat::Cubase},
        {"x.npr", ProjectFormat::Cubase},
        {"x.rpp", std::nullopt},
        {"x.als.bak", std::nullopt},
        {"x.song.autosave", std::nullopt},
        {".als", std::nullopt},
        {"als", std::nullopt},
        {"dir.als/x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(daw_project_format(c.name), c.format) << c.name;
    }
    EXPECT_EQ(project_format_tag(ProjectFormat::AbletonLive), "ALS");
    EXPECT_EQ(project_format_tag(ProjectFormat::Cubase), "CPR");
}

TEST(DawProject, TheDawsOwnCopies)
{
    const struct {
        const char* path;
        bool backup;
    } cases[] = {
        {"Song Project/Backup/Song [2024-03-05 143200].als", true},
        {"Song Project/backup/Song.als", true},
        {"Song Project/Song.als", false},
        {"Backup/Song.flp", false}, // Live's folder, not FL Studio's rule
        {"Song Project/Backups/Song.als", false},
        {"Song (autosave).flp", true},
        {"Song (overwritten at 1432h).flp", true},
        {"Song_backup.flp", true},
        {"Song_BACKUP.FLP", true},
        {"Song_backup2.flp", false},
        {"Song.flp", false},
        {"Song_backup.als", false},
        {"My Song/History/Song.song", true},
        {"My Song/Song.song", false},
        {"Track.cpr", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_daw_backup(c.path), c.backup) << c.path;
    }
}

TEST(DawProject, FoldersOfProjectsTakeThemInTheFilesModeOnly)
{
    const testing::TempDir root;
    const fs::path folder = root.path();
    for (const char* name : {"a.rpp", "b.als", "c.dawproject", "d.song", "e.flp", "f.cpr", "g.npr",
                             "Backup/b [2024].als", "e (autosave).flp", "e_backup.flp", "x.als.bak"}) {
        write_file(folder / name, "x");
    }
    const ProjectFolderListing names_mode = list_project_folder(root.path(), false);
    EXPECT_EQ(names_mode.files, (std::vector<std::string>{root.path() + "/a.rpp"}));
    EXPECT_TRUE(names_mode.skipped_backups.empty());

    const ProjectFolderListing files_mode = list_project_folder(root.path(), true);
    std::vector<std::string> expected;
    for (const char* name : {"a.rpp", "b.als", "c.dawproject", "d.song", "e.flp", "f.cpr", "g.npr"}) {
        expected.push_back(root.path() + "/" + name);
    }
    EXPECT_EQ(files_mode.files, expected);
    EXPECT_EQ(files_mode.skipped_backups,
              (std::vector<std::string>{root.path() + "/Backup/b [2024].als",
                                        root.path() + "/e (autosave).flp", root.path() + "/e_backup.flp"}));
}

TEST(DawProject, ReadFromDiskBoundedAndNamedWhenUnreadable)
{
    const testing::TempDir root;
    const fs::path folder = root.path();
    const std::string set = "<Ableton MinorVersion=\"11.0_433\"><PluginDesc><VstPluginInfo><PlugName "
                            "Value=\"Massive\"/></VstPluginInfo></PluginDesc></Ableton>";
    write_file(folder / "set.als", testing::gzip(set));
    write_file(folder / "empty.als", "");
    fs::create_directories(folder / "folder.als");

    const auto read = read_daw_project_references((folder / "set.als").string());
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].name, "Massive");
    // The files mode's reader of any project hands it on.
    EXPECT_EQ(read_fx_references((folder / "set.als").string()), read);
    const auto both = read_names_and_references((folder / "set.als").string());
    ASSERT_TRUE(both);
    EXPECT_EQ(both->names, (PluginNameSet{"Massive"}));

    EXPECT_EQ(read_daw_project_references((folder / "empty.als").string()).error(), "Empty file");
    EXPECT_FALSE(read_daw_project_references((folder / "missing.als").string()));
    EXPECT_FALSE(read_daw_project_references((folder / "folder.als").string()));
    EXPECT_EQ(read_daw_project_references((folder / "set.rpp").string()).error(),
              "Not a project of another DAW");
    EXPECT_EQ(read_daw_project_bytes(ProjectFormat::FlStudio, std::string(10, 'x')).has_value(), false);
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((folder / "pipe.als").c_str(), 0600), 0);
    EXPECT_EQ(read_daw_project_references((folder / "pipe.als").string()).error(), "Not a regular file");
#endif
}

} // namespace
} // namespace vireloup
