// The FX folders of Reaper's browser: what reaper-fxfolders.ini holds, read
// as it comes, and the rows they mark.
#include "reaper/fx_folders_file.hpp"
#include "results/fx_folder_marks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vireloup {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FxFolders, EntriesOfEachFolderUnderItsName)
{
    const struct {
        const char* what;
        std::string text;
        std::vector<FxFolderItem> items;
    } cases[] = {
        {"two folders, CR LF, sections after the list",
         "[Folders]\r\nNbFolders=2\r\nName0=Favorites\r\nId0=0\r\nName1=EQ\r\nId1=7\r\n"
         "[Folder0]\r\nNb=2\r\nItem0=ProQ3_x64_.dll\r\nType0=3\r\nItem1=VST3: Serum (Xfer "
         "Records)\r\nType1=3\r\n"
         "[Folder7]\r\nItem0=C:\\VST3\\FabFilter Pro-Q 3.vst3\r\nType0=3\r\n",
         {{"Favorites", "ProQ3_x64_.dll"},
          {"Favorites", "VST3: Serum (Xfer Records)"},
          {"EQ", "C:\\VST3\\FabFilter Pro-Q 3.vst3"}}},
        {"sections before the list, keys in any case and order",
         "[folder3]\nTYPE0=3\nITEM0=a.dll\n[FOLDERS]\nid0=3\nname0=Mine\n",
         {{"Mine", "a.dll"}}},
        {"JSFX, video, smart folders and empty items are passed over",
         "[Folders]\nName0=F\nId0=0\n[Folder0]\nItem0=JS: loser/compressor\nType0=2\nItem1=EQ OR comp\n"
         "Type1=1048576\nItem2=\nType2=3\nItem3=video proc\nType3=8\nItem4=b.dll\nType4=3\n",
         {{"F", "b.dll"}}},
        {"a section no folder names keeps its ID", "[Folder4]\nItem0=c.dll\n", {{"FX folder 4", "c.dll"}}},
        {"lines of no known form",
         "Item0=outside\n[Other]\nItem0=x.dll\n[Folder0]\nno equals sign\nItemX=y.dll\nItem-1=z.dll\n"
         "Item99999999999=w.dll\n=v.dll\n[Folder]\nItem0=u.dll\n[Folder0",
         {}},
        {"empty", "", {}},
        {"binary", std::string("\0\xff[Folder0]\0Item0=\xfe\n", 18), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_fx_folders(c.text), c.items) << c.what;
    }
}

TEST(FxFolders, ReadsTheResourceFoldersFileBoundedAndRegularOnly)
{
    const auto dir = std::filesystem::temp_directory_path() / "vireloup-fx-folders-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_THAT(read_fx_folders(dir.string()).value(), IsEmpty()) << "no file: nothing filed";
    EXPECT_THAT(read_fx_folders("").value(), IsEmpty());
    std::ofstream(dir / "reaper-fxfolders.ini")
        << "[Folders]\nName0=Favorites\nId0=0\n[Folder0]\nItem0=a.dll\n";
    EXPECT_THAT(read_fx_folders(dir.string()).value(), ElementsAre(FxFolderItem{"Favorites", "a.dll"}));

    std::filesystem::resize_file(dir / "reaper-fxfolders.ini", max_fx_folders_bytes + 1);
    EXPECT_FALSE(read_fx_folders(dir.string()).has_value()) << "too large";
    std::filesystem::remove(dir / "reaper-fxfolders.ini");
    std::filesystem::create_directory(dir / "reaper-fxfolders.ini");
    EXPECT_FALSE(read_fx_folders(dir.string()).has_value()) << "a folder of that name";
    std::filesystem::remove_all(dir);
}

ResultRow installed(std::string name, std::string file, std::vector<ShellPlugin> shell = {})
{
    ResultRow row;
    row.name = std::move(name);
    row.file = std::move(file);
    row.path = "/plugins/" + row.file;
    row.shell = std::move(shell);
    finish_row(row);
    return row;
}

TEST(FxFolderMarks, ByFileNameCacheKeyPathOrPluginName)
{
    std::vector<ResultRow> rows = {
        installed("Pro-Q 3", "ProQ3_x64_.dll"),                           // 0
        installed("Pro-Q 3", "FabFilter Pro-Q 3.vst3"),                   // 1
        installed("Serum", "Serum_x64.dll"),                              // 2
        installed("WaveShell-VST 14.0_x64", "WaveShell-VST 14.0_x64.dll", // 3
                  {{"C6 (Waves)", 0}, {"H-Reverb (Waves)", 0}}),
        installed("Unfiled", "Unfiled.dll"), // 4
    };
    ResultRow missing;
    missing.name = "Pro-Q 3";
    missing.file = "ProQ3_x64_.dll";
    finish_row(missing);
    rows.push_back(missing); // 5: not installed, never marked

    const std::vector<FxFolderItem> items = {
        {"Favorites", "proq3_x64_.DLL"},                           // the file, letters' case ignored
        {"EQ", "C:\\Program Files\\VST3\\FabFilter Pro-Q 3.vst3"}, // a path's last component
        {"EQ", "FabFilter_Pro_Q_3.vst3"},                          // Reaper's cache key: EQ once
        {"Synths", "VST: Serum (Xfer Records)"},                   // a description: by name
        {"Favorites", "WaveShell-VST 14.0_x64.dll<1129530678"},    // a shell's plug-in by file and ID
        {"Reverbs", "VST: H-Reverb (Waves)"},                      // ... or by its name
        {"Favorites", "Nothing.dll"},                              // no row: passed over
    };
    mark_fx_folders(rows, items);
    EXPECT_THAT(rows[0].fx_folders, ElementsAre("Favorites"));
    EXPECT_THAT(rows[1].fx_folders, ElementsAre("EQ"));
    EXPECT_THAT(rows[2].fx_folders, ElementsAre("Synths"));
    EXPECT_THAT(rows[3].fx_folders, ElementsAre("Favorites", "Reverbs"));
    EXPECT_THAT(rows[4].fx_folders, IsEmpty());
    EXPECT_THAT(rows[5].fx_folders, IsEmpty());

    const std::vector<std::size_t> filed = filed_rows(rows, std::vector<std::size_t>{4, 1, 3, 0});
    EXPECT_THAT(filed, ElementsAre(1u, 3u, 0u));
    EXPECT_EQ(filed_text(rows, filed),
              "Pro-Q 3 (EQ), WaveShell-VST 14.0_x64 (Favorites, Reverbs), Pro-Q 3 (Favorites)");
    EXPECT_EQ(filed_text(rows, filed, 1), "Pro-Q 3 (EQ) and 2 more");

    // A file that files one plug-in in many thousand folders: the first few
    // dozen are kept.
    std::vector<FxFolderItem> many;
    for (int i = 0; i < 20'000; ++i) {
        many.push_back({"Folder " + std::to_string(i), "Serum_x64.dll"});
    }
    mark_fx_folders(rows, many);
    EXPECT_EQ(rows[2].fx_folders.size(), 64u);
    EXPECT_EQ(rows[2].fx_folders.front(), "Synths");
}

} // namespace
} // namespace vireloup
