// Where a holding folder may be, by identity on real folders; the whole
// entry a path stands for; the plug-in paths of reaper.ini; what a usage
// file says of its run.
#include "common/temp_dir.hpp"
#include "compare/usage_file.hpp"
#include "holding/holding_folder.hpp"
#include "holding/holding_place.hpp"
#include "holding/scanned_folders.hpp"
#include "holding/usage_rows.hpp"
#include "holding/whole_entry.hpp"
#include "reaper/reaper_ini_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace vireloup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void write(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

EnvironmentLookup home_at(std::string home)
{
    return [home = std::move(home)](std::string_view name) -> std::optional<std::string> {
        return name == "HOME" ? std::optional(home) : std::nullopt;
    };
}

// A plug-in folder with a vendor sub-folder holding a row and a bundle, a
// folder Reaper's reaper.ini names, a folder unrelated to any, and links.
class HoldingPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string root = temp.path();
        fs::create_directories(root + "/plugins/Vendor/Synth.vst3/Contents/x86_64-linux");
        write(root + "/plugins/Vendor/Synth.vst3/Contents/x86_64-linux/Synth.so", "synth");
        write(root + "/plugins/Echo.clap", "echo");
        fs::create_directories(root + "/clap-path");
        fs::create_directories(root + "/elsewhere");
        fs::create_directory_symlink(root + "/plugins", root + "/elsewhere/to-plugins");
        fs::create_directory_symlink(root + "/plugins/Vendor/Synth.vst3", root + "/synth-link");
        write(root + "/reaper/reaper.ini", "[REAPER]\nvstpath64=" + root +
                                               "/nowhere;~/vst\nclap_path_linux=" + root +
                                               "/clap-path\nother=" + root + "/elsewhere\n");
        fs::create_directories(root + "/home/vst");
    }

    [[nodiscard]] ScannedFolders scanned() const
    {
        return scanned_folders({temp / "plugins"}, {temp / "plugins/Vendor/Synth.vst3"}, temp / "reaper",
                               Platform::Linux, home_at(temp / "home"));
    }

    TempDir temp;
    std::unique_ptr<IdentityLookup> lookup = system_identity_lookup();
};

TEST_F(HoldingPlace, RefusedInsideEveryScannedFolderByAnyNameAcceptedElsewhere)
{
    struct Case {
        std::string holding; // below the temporary folder
        std::string inside;  // the scanned folder named, "" when accepted
        std::string met;     // the name it was met by
    };
    const std::vector<Case> cases{
        {"plugins", "plugins", "plugins"},
        {"plugins/held/deeper", "plugins", "plugins"},
        {"plugins/Vendor/held", "plugins/Vendor", "plugins/Vendor"},
        {"elsewhere/to-plugins/held", "plugins", "elsewhere/to-plugins"},
        {"elsewhere/to-plugins/Vendor/x", "plugins/Vendor", "elsewhere/to-plugins/Vendor"},
        {"clap-path/held", "clap-path", "clap-path"},
        {"home/vst/held", "home/vst", "home/vst"},
        // Not there yet: it would be made with the holding folder.
        {"nowhere/held", "nowhere", "nowhere"},
        {"elsewhere/held", "", ""},
        {"elsewhere", "", ""},
        {"new/folders/held", "", ""},
        {"plugins-held", "", ""},
    };
    const ScannedFolders folders = scanned();
    EXPECT_TRUE(folders.reaper_paths_read) << folders.reaper_paths_problem;
    for (const Case& c : cases) {
        const auto conflict = holding_place_conflict(temp / c.holding, folders.folders, *lookup);
        if (c.inside.empty()) {
            EXPECT_FALSE(conflict) << c.holding
                                   << " refused: " << holding_place_refusal(c.holding, *conflict);
            continue;
        }
        ASSERT_TRUE(conflict) << c.holding << " accepted";
        EXPECT_EQ(conflict->scanned.path, temp / c.inside) << c.holding;
        EXPECT_EQ(conflict->met, temp / c.met) << c.holding;
    }
    // A holding folder that is itself a link into a scanned folder.
    fs::create_directory_symlink(temp / "plugins/Vendor", temp / "held-link");
    const auto linked = holding_place_conflict(temp / "held-link/held", folders.folders, *lookup);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->scanned.path, temp / "plugins/Vendor");
    EXPECT_EQ(holding_place_refusal(temp / "held-link/held", *linked),
              temp / "held-link/held" + ": refused as a holding folder: it lies inside " +
                  temp / "plugins/Vendor" + " (as " + temp / "held-link" +
                  "), which Reaper's plug-in scan reads (the folder of a plug-in)");
}

TEST_F(HoldingPlace, ReaperPathsUnknownWithoutAReadableReaperIni)
{
    for (const std::string& resource : {std::string(), temp / "no-such", temp / "plugins"}) {
        const ScannedFolders folders =
            scanned_folders({temp / "plugins"}, {}, resource, Platform::Linux, home_at(temp / "home"));
        EXPECT_FALSE(folders.reaper_paths_read) << resource;
        EXPECT_EQ(folders.reaper_paths_problem.empty(), resource.empty()) << resource;
        EXPECT_FALSE(holding_place_conflict(temp / "clap-path/held", folders.folders, *lookup)) << resource;
        EXPECT_TRUE(holding_place_conflict(temp / "plugins/held", folders.folders, *lookup)) << resource;
    }
}

TEST_F(HoldingPlace, AnEntryHoldingTheHoldingFolderUnderAnyName)
{
    const std::string bundle = temp / "plugins/Vendor/Synth.vst3";
    fs::create_directories(bundle + "/held");
    const auto inside = check_entry_holds_no_holding_folder(
        bundle, folders_on_the_way_up(temp / "synth-link/held", *lookup), *lookup);
    ASSERT_FALSE(inside);
    EXPECT_EQ(inside.error(), "the holding folder lies inside it (as " + temp / "synth-link" + ")");
    // The link itself holds nothing: moving it moves the link alone.
    EXPECT_TRUE(check_entry_holds_no_holding_folder(
        temp / "synth-link", folders_on_the_way_up(bundle + "/held", *lookup), *lookup));
    EXPECT_TRUE(check_entry_holds_no_holding_folder(
        temp / "plugins/Echo.clap", folders_on_the_way_up(temp / "elsewhere", *lookup), *lookup));
}

TEST_F(HoldingPlace, HoldRefusesAnEntryThatHoldsTheFolderOrLiesInsideItByAnyName)
{
    const std::string bundle = temp / "plugins/Vendor/Synth.vst3";
    fs::create_directory_symlink(temp / "holding", temp / "holding-link");
    const auto disk = system_holding_disk();
    struct Case {
        std::string folder;
        std::string entry;
        std::string error_start;
    };
    const std::vector<Case> cases{
        // Through a link, the copy would have copied into itself.
        {temp / "synth-link/held", bundle, bundle + ": refused: the holding folder lies inside it"},
        {temp / "holding", temp / "holding-link/inner.clap",
         temp / "holding-link/inner.clap" + ": refused: it lies inside the holding folder"},
    };
    for (const Case& c : cases) {
        fs::create_directories(c.folder);
        write(temp / "holding/inner.clap", "inner");
        std::vector<std::string> recovered;
        auto holding = HoldingFolder::open(c.folder, *disk, {}, recovered);
        ASSERT_TRUE(holding) << holding.error();
        const auto held = holding->hold(c.entry);
        ASSERT_FALSE(held) << c.entry;
        EXPECT_TRUE(held.error().starts_with(c.error_start)) << held.error();
        EXPECT_TRUE(holding->held().empty());
    }
    EXPECT_TRUE(fs::exists(bundle + "/Contents/x86_64-linux/Synth.so"));

    // A link planted where the entry's place begins: refused, nothing moved.
    const std::string holding_folder = temp / "planted";
    const std::string top = temp.path().substr(1, temp.path().find('/', 1) - 1); // "tmp"
    fs::create_directories(holding_folder);
    fs::create_directory_symlink(temp / "elsewhere", holding_folder + "/" + top);
    std::vector<std::string> recovered;
    auto holding = HoldingFolder::open(holding_folder, *disk, {}, recovered);
    ASSERT_TRUE(holding) << holding.error();
    const auto held = holding->hold(temp / "plugins/Echo.clap");
    ASSERT_FALSE(held);
    EXPECT_TRUE(held.error().starts_with(temp / "plugins/Echo.clap" + ": refused: ")) << held.error();
    EXPECT_TRUE(fs::exists(temp / "plugins/Echo.clap"));
    std::set<std::string> outside;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "elsewhere")) {
        outside.insert(entry.path().filename().string());
    }
    EXPECT_EQ(outside, std::set<std::string>{"to-plugins"});
}

// Identities as a table says, for paths of any system.
class TableLookup final : public IdentityLookup {
public:
    explicit TableLookup(std::map<std::string, std::uint64_t> nodes,
                         std::map<std::string, std::string> links = {})
        : nodes_(std::move(nodes)), links_(std::move(links))
    {
    }
    [[nodiscard]] std::optional<NodeIdentity> followed(const std::string& path) const override
    {
        const auto found = nodes_.find(resolved(path).value_or(path));
        return found == nodes_.end() ? std::nullopt : std::optional(NodeIdentity{1, found->second});
    }
    [[nodiscard]] std::optional<NodeIdentity> own_folder(const std::string& path) const override
    {
        return links_.contains(path) ? std::nullopt : followed(path);
    }
    [[nodiscard]] std::optional<std::string> resolved(const std::string& path) const override
    {
        for (const auto& [link, target] : links_) {
            if (path == link || path.starts_with(link + "\\")) {
                return target + path.substr(link.size());
            }
        }
        return nodes_.contains(path) ? std::optional(path) : std::nullopt;
    }

private:
    std::map<std::string, std::uint64_t> nodes_;
    std::map<std::string, std::string> links_;
};

TEST(HoldingPlaceWindows, DrivesAndSharesWalkedUpByEitherSeparator)
{
    EXPECT_EQ(folder_above("C:\\VST\\held"), "C:\\VST");
    EXPECT_EQ(folder_above("C:\\VST"), "C:\\");
    EXPECT_EQ(folder_above("C:\\"), "");
    EXPECT_EQ(folder_above("D:/Plug-ins/x"), "D:/Plug-ins");
    EXPECT_EQ(folder_above("\\\\nas\\share\\vst"), "\\\\nas\\share");
    EXPECT_EQ(folder_above("/a\\b"), "/") << "a POSIX name may hold a backslash";
    EXPECT_EQ(folder_above("/"), "");

    // C:\Links\VST is a junction to C:\VST, which Reaper scans.
    const TableLookup lookup(
        {{"C:\\", 1}, {"C:\\VST", 2}, {"C:\\VST\\held", 3}, {"C:\\Links", 4}, {"D:\\", 5}},
        {{"C:\\Links\\VST", "C:\\VST"}});
    const std::vector<ScannedFolder> scanned{{"C:\\VST", "a plug-in path in Reaper's reaper.ini"}};
    EXPECT_TRUE(holding_place_conflict("C:\\VST\\held", scanned, lookup));
    EXPECT_TRUE(holding_place_conflict("C:\\VST\\new\\held", scanned, lookup));
    const auto linked = holding_place_conflict("C:\\Links\\VST\\held", scanned, lookup);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->met, "C:\\Links\\VST");
    EXPECT_FALSE(holding_place_conflict("D:\\held", scanned, lookup));
    EXPECT_FALSE(holding_place_conflict("C:\\Links\\held", scanned, lookup));
}

TEST(WholeEntry, APathInsideABundleStandsForTheBundle)
{
    const std::set<std::string> folders{"/p/X.vst3",
                                        "/p/X.vst3/Contents",
                                        "/p/X.vst3/Contents/x86_64-win",
                                        "/home/a/.vst3",
                                        "/p/Y.component",
                                        "/p/Y.component/Contents",
                                        "C:\\VST\\Z.VST3",
                                        "C:\\VST\\Z.VST3\\Contents",
                                        "/p/Vendor",
                                        "/p/Q.lv2"};
    const FolderTest is_folder = [&folders](const std::string& path) { return folders.contains(path); };
    struct Case {
        std::string path;
        Platform platform;
        std::string entry;
    };
    const std::vector<Case> cases{
        {"/p/X.vst3/Contents/x86_64-win/X.vst3", Platform::Linux, "/p/X.vst3"},
        {"/p/X.vst3", Platform::Linux, "/p/X.vst3"},
        {"/p/Y.component/Contents/MacOS/Y", Platform::MacOS, "/p/Y.component"},
        {"/home/a/.vst3/Vendor/W.vst3", Platform::Linux, "/home/a/.vst3/Vendor/W.vst3"},
        {"/p/Vendor/Echo.clap", Platform::Linux, "/p/Vendor/Echo.clap"},
        {"/p/Q.lv2/q.so", Platform::Linux, "/p/Q.lv2"},
        // A name that announces a bundle but is no folder on the disk.
        {"/p/Fake.vst3/inner.vst3", Platform::Linux, "/p/Fake.vst3/inner.vst3"},
        {"C:\\VST\\Z.VST3\\Contents\\x86_64-win\\Z.vst3", Platform::Windows, "C:\\VST\\Z.VST3"},
        // Letter case counts outside Windows.
        {"/p/X.VST3/Contents/x", Platform::Linux, "/p/X.VST3/Contents/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whole_entry_of(c.path, c.platform, is_folder), c.entry) << c.path;
    }
}

TEST(ReaperIniPaths, PluginPathKeysReadOthersPassedOver)
{
    const std::string text = "[REAPER]\r\n"
                             "vstpath64=/usr/lib/vst; /opt/vst3 ;relative;;~/.vst\r\n"
                             "VSTPATH=/usr/lib/vst;/legacy\n"
                             "clap_path_linux-x86_64=/home/ann/.clap\n"
                             "lv2path_lin=/usr/lib/lv2\n"
                             "vst_scan=1\n"
                             "lastproject=/home/ann/song.rpp\n"
                             "; vstpath=/commented\n"
                             "[other section]\n"
                             "clap_path=/also\n"
                             "no equals sign vstpath\n"
                             "vstpath_win=C:\\VST;D:\\More\n";
    EXPECT_EQ(reaper_ini_plugin_paths(text, Platform::Linux, "/home/ann"),
              (std::vector<std::string>{"/usr/lib/vst", "/opt/vst3", "/home/ann/.vst", "/legacy",
                                        "/home/ann/.clap", "/usr/lib/lv2", "/also"}));
    EXPECT_EQ(reaper_ini_plugin_paths("vstpath64=~/.vst;/a\n", Platform::MacOS, ""),
              std::vector<std::string>{"/a"});
    EXPECT_EQ(reaper_ini_plugin_paths(text, Platform::Windows, "C:\\Users\\ann"),
              (std::vector<std::string>{"C:\\Users\\ann/.vst", "C:\\VST", "D:\\More"}));
    EXPECT_EQ(reaper_ini_plugin_paths("vstpath64=\\\\nas\\vst;\\single;C:relative\n", Platform::Windows, ""),
              std::vector<std::string>{"\\\\nas\\vst"});
    EXPECT_TRUE(
        reaper_ini_plugin_paths(std::string(1000, ';') + "\n=\n[\nvstpath", Platform::Linux, "/h").empty());

    // A crafted file of many paths: each once, and no more than the bound.
    std::string many = "vstpath=";
    for (int i = 0; i < 50'000; ++i) {
        many += "/p" + std::to_string(i % 10'000) + ";";
    }
    const auto paths = reaper_ini_plugin_paths(many, Platform::Linux, "");
    ASSERT_EQ(paths.size(), max_reaper_ini_paths);
    EXPECT_EQ(paths.front(), "/p0");
    EXPECT_EQ(paths.back(), "/p" + std::to_string(max_reaper_ini_paths - 1));
}

TEST(ReaperIniPaths, ReadBoundedFromRegularFilesOnly)
{
    TempDir temp;
    write(temp / "ok/reaper.ini", "[REAPER]\nvstpath64=~/vst\n");
    write(temp / "large/reaper.ini", "vstpath64=/a\n" + std::string(max_reaper_ini_bytes, ' '));
    fs::create_directories(temp / "folder/reaper.ini");
    fs::create_directories(temp / "none");
    const auto read = [&](const std::string& folder) {
        return read_reaper_ini_plugin_paths(temp / folder, Platform::Linux, home_at("/home/ann/"));
    };
    ASSERT_TRUE(read("ok"));
    EXPECT_EQ(*read("ok"), std::vector<std::string>{"/home/ann/vst"});
    for (const std::string folder : {"large", "folder", "none"}) {
        const auto refused = read(folder);
        ASSERT_FALSE(refused) << folder;
        EXPECT_NE(refused.error().find(temp / folder + "/reaper.ini"), std::string::npos) << refused.error();
    }
}

TEST(UsageRun, FoldersOfTheRunReadBackAndOldFilesStillRead)
{
    PluginUsage usage;
    usage.plugins.push_back({InstalledPlugin{PluginFormat::Clap, "Echo.clap", "/p/Echo.clap", {}, {}}, {}});

    const UsageRun run{{"/p", "/q/more"}, "/home/ann/.config/REAPER"};
    const std::string with_run = usage_json_text(usage, nullptr, &run);
    const std::string without = usage_json_text(usage);
    // The new members follow the old ones, which keep their text and order.
    ASSERT_TRUE(with_run.starts_with(without.substr(0, without.size() - 3))) << with_run;
    EXPECT_TRUE(with_run.ends_with("  \"plugin_folders\": [\n    \"/p\",\n    \"/q/more\"\n  ],\n"
                                   "  \"resource_folder\": \"/home/ann/.config/REAPER\"\n}\n"))
        << with_run;

    const auto rows = read_usage_rows(with_run);
    ASSERT_TRUE(rows) << rows.error();
    EXPECT_EQ(rows->unused, std::vector<std::string>{"/p/Echo.clap"});
    EXPECT_EQ(rows->plugin_folders, (std::vector<std::string>{"/p", "/q/more"}));
    EXPECT_EQ(rows->resource_folder, "/home/ann/.config/REAPER");

    const UsageRun no_resource{{}, ""};
    const auto unknown = read_usage_rows(usage_json_text(usage, nullptr, &no_resource));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->plugin_folders, std::vector<std::string>{});
    EXPECT_EQ(unknown->resource_folder, std::string());

    const auto old = read_usage_rows(without);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->unused, std::vector<std::string>{"/p/Echo.clap"});
    EXPECT_FALSE(old->plugin_folders);
    EXPECT_FALSE(old->resource_folder);

    for (const std::string bad :
         {R"({"plugins": [], "plugin_folders": "/p"})", R"({"plugins": [], "plugin_folders": [1]})",
          R"({"plugins": [], "resource_folder": []})"}) {
        EXPECT_FALSE(read_usage_rows(bad)) << bad;
    }
}

} // namespace
} // namespace vireloup
