// The fixture's tree on Windows: a bundle with a read-only file, a folder
// made read-only, a name outside ASCII and a path past 260 characters, and a
// single-file plug-in; every entry's write time set to an odd value. Links
// are left out: Wine cannot make them.
#include "holding_fixture.hpp"

#include "common/windows_path.hpp"

#include <filesystem>
#include <fstream>

#include <windows.h>

namespace vireloup::testing {

namespace {

std::wstring wide(const std::string& path)
{
    return system_path(path).value_or(std::wstring());
}

void file(const std::string& path, const std::string& bytes)
{
    std::ofstream(std::filesystem::path(wide(path)), std::ios::binary) << bytes;
}

void set_time(const std::string& path, std::uint64_t ticks)
{
    const HANDLE node = CreateFileW(
        wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SetFileTime(node, &time, &time, &time);
    CloseHandle(node);
}

} // namespace

void HoldingFixture::make_trees()
{
    plugins = temp / "plugins";
    holding = temp / "holding";
    bundle = plugins + "/Synth.vst3";
    single = plugins + "/Delay.dll";
    const std::string contents = bundle + "/Contents";
    const std::string deep = contents + "/Resources/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    std::filesystem::create_directories(std::filesystem::path(wide(contents + "/x86_64-win")));
    std::filesystem::create_directories(std::filesystem::path(wide(contents + "/Resources/locked")));
    std::filesystem::create_directories(std::filesystem::path(wide(deep)));
    std::filesystem::create_directories(holding);
    std::string library(200'000, '\0');
    for (std::size_t i = 0; i < library.size(); ++i) {
        library[i] = static_cast<char>(i * 7 + i / 251);
    }
    file(contents + "/x86_64-win/Synth.vst3", library);
    file(contents + "/Resources/moduleinfo.json", "{\"Name\": \"Synth\"}\n");
    file(contents + "/Resources/locked/preset.txt", "a preset\n");
    file(contents + "/Resources/Pr\xC3\xA9r\xC3\xA9glage \xC3\xBC.txt", "non-ASCII\n");
    file(contents + "/Resources/empty", "");
    file(deep + "/" + std::string(30, 'f') + ".txt", "past 260 characters\n");
    file(single, std::string(5000, 'd'));
    // Times last, inner entries first; the read-only ones made so after.
    std::uint64_t ticks = 131'000'000'000'000'000;
    for (const std::string& path :
         {contents + "/x86_64-win/Synth.vst3", contents + "/x86_64-win",
          contents + "/Resources/moduleinfo.json", contents + "/Resources/locked/preset.txt",
          contents + "/Resources/locked", contents + "/Resources/Pr\xC3\xA9r\xC3\xA9glage \xC3\xBC.txt",
          contents + "/Resources/empty", deep + "/" + std::string(30, 'f') + ".txt", deep,
          contents + "/Resources", contents, bundle, single}) {
        set_time(path, ticks += 10'000'001);
    }
    SetFileAttributesW(wide(contents + "/Resources/moduleinfo.json").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(wide(contents + "/Resources/locked").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(wide(single).c_str(), FILE_ATTRIBUTE_HIDDEN);
    before[bundle] = snapshot(bundle);
    before[single] = snapshot(single);
}

// A tmpfs cannot be mounted from inside a Windows program: the tests that
// need one pass over it here (scripts/test-windows-holding.sh mounts one
// behind a drive letter instead).
TmpfsMount::TmpfsMount(const std::string& folder, int /*kilobytes*/) : folder_(folder) {}

TmpfsMount::~TmpfsMount() = default;

} // namespace vireloup::testing
