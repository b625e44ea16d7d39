// What only Windows has: letter case in extensions, paths past 260
// characters, names outside the ANSI code page, read-only files, junctions,
// files held open by another program.

#include "common/folder_walk.hpp"
#include "common/text_file.hpp"
#include "common/windows_path.hpp"
#include "inventory/plugin_inventory.hpp"
#include "project/read_project_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <windows.h>

namespace vireloup {
namespace {

namespace fs = std::filesystem;

std::wstring wide(const std::string& utf8)
{
    return system_path(utf8).value();
}

// A fresh folder under the temporary folder, removed at the end.
class Tree {
public:
    Tree()
    {
        std::random_device random;
        root_ = from_wide(fs::temp_directory_path().wstring()) + "vireloup-test-" + std::to_string(random());
        CreateDirectoryW(wide(root_).c_str(), nullptr);
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(fs::path(wide(root_)), ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    [[nodiscard]] std::string path(const std::string& relative = {}) const
    {
        return relative.empty() ? root_ : root_ + "\\" + relative;
    }
    std::string folder(const std::string& relative) const
    {
        std::error_code error;
        fs::create_directories(fs::path(wide(path(relative))), error);
        return path(relative);
    }
    std::string file(const std::string& relative, const std::string& bytes) const
    {
        const std::string full = path(relative);
        fs::create_directories(fs::path(wide(full)).parent_path());
        const HANDLE handle = CreateFileW(wide(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(handle);
        return full;
    }
    // A file that passes the library test: "MZ", a signature, 60,000 bytes.
    std::string plugin_dll(const std::string& relative) const
    {
        std::string bytes(60'000, '\0');
        bytes.replace(0, 2, "MZ");
        bytes.replace(4'000, 13, "VSTPluginMain");
        return file(relative, bytes);
    }

private:
    std::string root_;
};

std::vector<std::string> found_files(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& [stem, info] : get_plugin_files_from_folders({folder}, Platform::Windows)) {
        files.push_back(info.file);
    }
    return files;
}

TEST(WindowsFiles, PluginExtensionsMatchInAnyLetterCase)
{
    const Tree tree;
    tree.plugin_dll("VST\\Synth.DLL");
    tree.folder("VST3\\Reverb.VST3");
    tree.file("VST\\notes.TXT", "x");
    std::vector<std::string> files = found_files(tree.path());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Reverb.VST3", "Synth.DLL"}));
}

TEST(WindowsFiles, PathsLongerThan260CharactersAreWalkedReadAndWritten)
{
    const Tree tree;
    std::string deep = "VST3";
    while (tree.path(deep).size() < 400) {
        deep += "\\a-folder-name-of-some-length";
    }
    tree.folder(deep + "\\Deep.vst3");
    ASSERT_GT(tree.path(deep).size(), 260U);
    EXPECT_EQ(found_files(tree.path()), (std::vector<std::string>{"Deep.vst3"}));

    const std::string report = tree.path(deep + "\\report.txt");
    ASSERT_TRUE(write_text_file(report, "one\ntwo\n", LineEnding::CrLf).has_value());
    EXPECT_EQ(read_project_file(report).value_or("unreadable"), "one\r\ntwo\r\n");
    // Written again: the replacement beside it works at that depth too.
    ASSERT_TRUE(write_text_file(report, "three\n", LineEnding::CrLf).has_value());
    EXPECT_EQ(read_whole_file(report).value_or("unreadable"), "three\r\n");
}

TEST(WindowsFiles, NamesOutsideTheAnsiCodePageKeepTheirCharacters)
{
    const Tree tree;
    const std::string name = "\xce\xa9mega-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x8e\xb9.vst3"; // Ωmega-日本-🎹
    tree.folder("VST3\\" + name);
    EXPECT_EQ(found_files(tree.path()), (std::vector<std::string>{name}));

    const std::string project =
        tree.file("\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f.rpp", "<REAPER_PROJECT\n>\n");
    EXPECT_EQ(read_project_file(project).value_or("unreadable"), "<REAPER_PROJECT\n>\n");
    const std::string report = tree.path("\xe5\xa0\xb1\xe5\x91\x8a.txt"); // 報告.txt
    ASSERT_TRUE(write_text_file(report, "x\n", LineEnding::CrLf).has_value());
    std::vector<std::string> listed;
    walk_folder(tree.path(), [&](const WalkEntry& entry) {
        listed.push_back(std::string(entry.name()));
        return WalkStep::skip_contents;
    });
    EXPECT_NE(std::find(listed.begin(), listed.end(), "\xe5\xa0\xb1\xe5\x91\x8a.txt"), listed.end());
}

TEST(WindowsFiles, AReadOnlyFileIsNotWrittenOver)
{
    const Tree tree;
    const std::string report = tree.file("report.txt", "earlier");
    ASSERT_TRUE(SetFileAttributesW(wide(report).c_str(), FILE_ATTRIBUTE_READONLY));
    const auto written = write_text_file(report, "new\n", LineEnding::CrLf);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), report + ": Permission denied");
    EXPECT_EQ(read_whole_file(report).value_or("unreadable"), "earlier");
    SetFileAttributesW(wide(report).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, WritingAFolderOrAMissingFolderIsRefused)
{
    const Tree tree;
    const auto to_folder = write_text_file(tree.folder("out"), "x\n", LineEnding::CrLf);
    ASSERT_FALSE(to_folder.has_value());
    EXPECT_EQ(to_folder.error(), tree.path("out") + ": Is a directory");
    const auto to_missing = write_text_file(tree.path("missing\\r.txt"), "x\n", LineEnding::CrLf);
    ASSERT_FALSE(to_missing.has_value());
    EXPECT_EQ(to_missing.error(), tree.path("missing\\r.txt") + ": No such file or directory");
    EXPECT_EQ(read_project_file(tree.path("none.rpp")).error(), "No such file or directory");
}

TEST(WindowsFiles, AFileHeldOpenByAnotherProgramIsReadAndReplaced)
{
    const Tree tree;
    const std::string project = tree.file("held.rpp", "<REAPER_PROJECT\n>\n");
    // As an editor would hold it: others may read and write, not delete.
    const HANDLE held =
        CreateFileW(wide(project).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(read_project_file(project).value_or("unreadable"), "<REAPER_PROJECT\n>\n");
    // It cannot be replaced while held, so it is written in place.
    EXPECT_TRUE(write_text_file(project, "new\n", LineEnding::CrLf).has_value());
    CloseHandle(held);
    EXPECT_EQ(read_whole_file(project).value_or("unreadable"), "new\r\n");
}

TEST(WindowsFiles, AJunctionLoopIsReportedAsALinkAndNotEntered)
{
    const Tree tree;
    const std::string loop = tree.path("Plugins\\loop");
    tree.folder("Plugins\\Inner.vst3");
    // The target in its plain form: links store it as given.
    const std::wstring target = to_wide(tree.path("Plugins")).value();
    if (!CreateSymbolicLinkW(wide(loop).c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        GetFileAttributesW(wide(loop).c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Wine 8 says it made the link and makes none.
        GTEST_SKIP() << "this system cannot make a link to a folder here (error " << GetLastError() << ")";
    }
    std::vector<std::string> seen;
    walk_folder(tree.path(), [&](const WalkEntry& entry) {
        seen.push_back(entry.relative_path() + (entry.type() == EntryType::link ? " (link)" : ""));
        return WalkStep::go_on;
    });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Plugins", "Plugins/Inner.vst3", "Plugins/loop (link)"}));
}

} // namespace
} // namespace vireloup
