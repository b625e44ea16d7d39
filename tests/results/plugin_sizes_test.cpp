#include "results/plugin_sizes.hpp"

#include "common/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <utime.h>
#endif

namespace vireloup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

void write(const std::string& path, std::size_t bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Plain files and folders, on every system.
TEST(PluginSize, PlainFilesFoldersAndTheNewestProjectOnEverySystem)
{
    TempDir dir;
    write(dir / "Dexed.dll", 1234);
    write(dir / "Surge XT.vst3/Contents/x86_64-win/Surge XT.vst3", 5000);
    write(dir / "Surge XT.vst3/Contents/Resources/moduleinfo.json", 300);
    write(dir / "Surge XT.vst3/Contents/Resources/empty", 0);
    EXPECT_EQ(plugin_size(dir / "Dexed.dll"), 1234u);
    EXPECT_EQ(plugin_size(dir / "Surge XT.vst3"), 5300u);
    EXPECT_EQ(plugin_size(dir / "Surge XT.vst3/"), 5300u);
    EXPECT_EQ(plugin_size(dir / "missing.vst3"), std::nullopt);

    write(dir / "old.rpp", 1);
    write(dir / "new.rpp", 1);
    const auto at = [](std::int64_t seconds) {
        return std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
    };
    fs::last_write_time(dir / "old.rpp", at(1'000'000));
    fs::last_write_time(dir / "new.rpp", at(3'000'000));
    ResultRow row;
    row.uses = {{dir / "old.rpp", 1, std::nullopt}, {dir / "new.rpp", 2, std::nullopt}};
    std::vector<ResultRow> rows = {row};
    set_last_used(rows, project_times(rows));
    EXPECT_EQ(rows[0].last_used, 3'000'000);
}

// Links, FIFOs, hard links and file times: POSIX fixtures.
#if !defined(_WIN32)

TEST(PluginSize, FileOrBundleEachFileOnceNoLinkFollowedInside)
{
    TempDir dir;
    write(dir / "Dexed.so", 1234);
    // A bundle: nested files, a hard link (one file, two names), links
    // to a big file and a folder outside, which are not counted.
    write(dir / "Surge XT.vst3/Contents/x86_64-linux/Surge XT.so", 5000);
    write(dir / "Surge XT.vst3/Contents/Resources/moduleinfo.json", 300);
    write(dir / "Surge XT.vst3/Contents/Resources/empty", 0);
    fs::create_hard_link(dir / "Surge XT.vst3/Contents/x86_64-linux/Surge XT.so",
                         dir / "Surge XT.vst3/Contents/copy.so");
    write(dir / "outside/huge.bin", 100'000);
    fs::create_symlink(dir / "outside/huge.bin", dir / "Surge XT.vst3/Contents/huge.bin");
    fs::create_directory_symlink(dir / "outside", dir / "Surge XT.vst3/Contents/outside");
    ASSERT_EQ(::mkfifo((dir / "Surge XT.vst3/Contents/fifo").c_str(), 0600), 0);
    // A link to a plug-in file is the file Reaper loads: its size counts.
    fs::create_symlink(dir / "Dexed.so", dir / "Dexed link.so");

    EXPECT_EQ(plugin_size(dir / "Dexed.so"), 1234u);
    EXPECT_EQ(plugin_size(dir / "Dexed link.so"), 1234u);
    EXPECT_EQ(plugin_size(dir / "Surge XT.vst3"), 5300u);
    EXPECT_EQ(plugin_size(dir / "Surge XT.vst3/"), 5300u);
    EXPECT_EQ(plugin_size(dir / "missing.vst3"), std::nullopt);
    EXPECT_EQ(plugin_size(dir / "Surge XT.vst3/Contents/fifo"), std::nullopt);
}

TEST(PluginSize, BundleOverTheEntryLimitOrStoppedHasNoSize)
{
    TempDir dir;
    for (int i = 0; i < 5; ++i) {
        write(dir / ("big.lv2/f" + std::to_string(i)), 10);
    }
    EXPECT_EQ(plugin_size(dir / "big.lv2", {}, 5), 50u);
    EXPECT_EQ(plugin_size(dir / "big.lv2", {}, 4), std::nullopt);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(plugin_size(dir / "big.lv2", stop.get_token()), std::nullopt);
}

void set_time(const std::string& path, std::int64_t seconds)
{
    const utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

ResultRow used_by(std::initializer_list<std::string> projects)
{
    ResultRow row;
    for (const auto& project : projects) {
        row.uses.push_back({project, 1, std::nullopt});
    }
    return row;
}

TEST(LastUsed, NewestModificationAmongTheProjectsThatLoadIt)
{
    TempDir dir;
    for (const auto* name : {"old.rpp", "new.rpp", "mid.rpp"}) {
        write(dir / name, 1);
    }
    set_time(dir / "old.rpp", 1'000'000);
    set_time(dir / "new.rpp", 3'000'000);
    set_time(dir / "mid.rpp", 2'000'000);
    std::vector<ResultRow> rows = {
        used_by({dir / "old.rpp", dir / "new.rpp", dir / "mid.rpp"}),
        used_by({dir / "old.rpp", dir / "old.rpp"}),
        used_by({dir / "gone.rpp", dir / "mid.rpp"}), // a project since removed
        used_by({dir / "gone.rpp"}),
        used_by({}),
    };
    rows[4].last_used = 5; // set before: cleared
    const ProjectTimes times = project_times(rows);
    EXPECT_EQ(times.size(), 3u);
    set_last_used(rows, times);
    EXPECT_EQ(rows[0].last_used, 3'000'000);
    EXPECT_EQ(rows[1].last_used, 1'000'000);
    EXPECT_EQ(rows[2].last_used, 2'000'000);
    EXPECT_EQ(rows[3].last_used, std::nullopt);
    EXPECT_EQ(rows[4].last_used, std::nullopt);
}

#endif

} // namespace
} // namespace vireloup
