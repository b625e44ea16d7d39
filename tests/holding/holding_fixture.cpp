#include "holding_fixture.hpp"

#include "holding/held_path.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#if !defined(_WIN32) // holding_fixture_windows.cpp has the Windows tree
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vireloup::testing {

#if !defined(_WIN32)
namespace {

void file(const std::string& path, const std::string& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

void set_time(const std::string& path, long seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace
#endif

void HoldingFixture::SetUp()
{
    ASSERT_FALSE(temp.path().empty());
    make_trees();
}

void HoldingFixture::remake()
{
    std::error_code ignored;
    for (const std::string& folder : {plugins, holding}) {
#if defined(_WIN32)
        // The system's own removal: read-only files and paths past 260 characters.
        if (const auto removed = system_holding_disk()->remove_tree(folder); !removed) {
            ADD_FAILURE() << removed.error();
        }
#else
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
            }
        }
        std::filesystem::remove_all(folder, ignored);
#endif
    }
    make_trees();
}

#if !defined(_WIN32)

void HoldingFixture::make_trees()
{
    plugins = temp / "plugins";
    holding = temp / "holding";
    bundle = plugins + "/Synth.vst3";
    single = plugins + "/Delay.so";
    const std::string contents = bundle + "/Contents";
    std::filesystem::create_directories(contents + "/x86_64-linux");
    std::filesystem::create_directories(contents + "/Resources/locked");
    std::filesystem::create_directories(holding);
    std::string library(200'000, '\0');
    for (std::size_t i = 0; i < library.size(); ++i) {
        library[i] = static_cast<char>(i * 7 + i / 251);
    }
    file(contents + "/x86_64-linux/Synth.so", library, 0755);
    file(contents + "/Resources/moduleinfo.json", "{\"Name\": \"Synth\"}\n", 0444);
    file(contents + "/Resources/locked/preset.txt", "a preset\n", 0640);
    file(contents + "/Resources/empty", "", 0600);
    ::symlink("moduleinfo.json", (contents + "/Resources/info-link").c_str());
    ::symlink("/nowhere/at/all", (contents + "/dangling").c_str());
    ::symlink("../../..", (contents + "/up-and-out").c_str());
    file(single, std::string(5000, 'd'), 0644);
    // Times last, inner entries first; the read-only folder closed after.
    long second = 1'500'000'000;
    for (const std::string_view relative :
         {"/x86_64-linux/Synth.so", "/x86_64-linux", "/Resources/moduleinfo.json",
          "/Resources/locked/preset.txt", "/Resources/locked", "/Resources/empty", "/Resources/info-link",
          "/Resources", "/dangling", "/up-and-out", ""}) {
        set_time(contents + std::string(relative), ++second, 123'456'789);
    }
    ::chmod((contents + "/Resources/locked").c_str(), 0555);
    set_time(contents + "/Resources/locked", ++second, 5);
    set_time(contents, ++second, 7);
    set_time(bundle, ++second, 9);
    set_time(single, ++second, 11);
    before[bundle] = snapshot(bundle);
    before[single] = snapshot(single);
}
#endif

HoldingFolder HoldingFixture::open_holding(HoldingDisk& disk, HoldingOptions options)
{
    recovered.clear();
    auto opened = HoldingFolder::open(holding, disk, std::move(options), recovered);
    if (!opened) {
        ADD_FAILURE() << opened.error();
        std::abort();
    }
    return std::move(*opened);
}

std::string HoldingFixture::check_whole(const std::map<std::string, bool>& held)
{
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    std::string problems;
    const auto listed = folder.held();
    for (const auto& [original, should_be_held] : held) {
        const auto relative = held_relative_path(original, host_platform());
        const std::string inside = held_location(holding, *relative);
        const bool is_listed =
            std::ranges::any_of(listed, [&](const JournalRecord& r) { return r.original == original; });
        const auto outside_tree = snapshot(original);
        const auto inside_tree = snapshot(inside);
        const auto partial_tree = snapshot(inside + std::string(partial_suffix));
        if (!partial_tree.empty()) {
            problems += original + ": a partial copy is left\n";
        }
        if (should_be_held) {
            if (!outside_tree.empty()) {
                problems += original + ": still (partly) at its original path\n";
            }
            if (!is_listed) {
                problems += original + ": not listed as held\n";
            }
            problems += tree_differences(before[original], inside_tree);
        } else {
            if (!inside_tree.empty()) {
                problems += original + ": (partly) in the holding folder\n";
            }
            if (is_listed) {
                problems += original + ": listed as held\n";
            }
            problems += tree_differences(before[original], outside_tree);
        }
    }
    return problems;
}

#if !defined(_WIN32)
TmpfsMount::TmpfsMount(const std::string& folder, int kilobytes) : folder_(folder)
{
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

TmpfsMount::~TmpfsMount()
{
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}
#endif

} // namespace vireloup::testing
