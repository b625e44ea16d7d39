// The sizes and dates of plain files and folders, on every system (the
// links, special files and hard links are in plugin_sizes_test.cpp).
#include "results/plugin_sizes.hpp"

#include "common/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace vireloup {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

void write(const std::string& path, std::size_t bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

TEST(PluginSizeAnySystem, FileOrBundleAndTheNewestProject)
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

} // namespace
} // namespace vireloup
