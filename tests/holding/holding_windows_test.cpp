// What only the Windows disk has to get right, under Wine: a file another
// process holds open is refused before anything moves; attributes, times,
// a name outside ASCII and a path past 260 characters survive both ways; the
// folder's lock; a folder written on another system is refused.
#include "holding_fixture.hpp"

#include "common/windows_path.hpp"
#include "holding/held_path.hpp"
#include "holding/journal.hpp"

#include <filesystem>
#include <fstream>

#include <windows.h>

namespace vireloup::testing {
namespace {

using HoldingWindows = HoldingFixture;

// hold_open.exe of tests/windows, holding `path` open without delete
// sharing until the object goes.
class OpenElsewhere {
public:
    explicit OpenElsewhere(const std::string& path, const std::string& ready)
    {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::filesystem::path helper =
            std::filesystem::path(self).parent_path().parent_path() / L"windows" / L"hold_open.exe";
        std::wstring command =
            L"\"" + helper.wstring() + L"\" \"" + *to_wide(path) + L"\" \"" + *to_wide(ready) + L"\" 120";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != 0;
        for (int i = 0; started_ && i < 600 && !std::filesystem::exists(ready); ++i) {
            Sleep(50);
        }
        started_ = started_ && std::filesystem::exists(ready);
    }
    ~OpenElsewhere()
    {
        if (process_.hProcess != nullptr) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 10'000);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }
    OpenElsewhere(const OpenElsewhere&) = delete;
    OpenElsewhere& operator=(const OpenElsewhere&) = delete;
    [[nodiscard]] bool started() const { return started_; }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST_F(HoldingWindows, AFileInUseElsewhereIsRefusedAndStaysWhole)
{
    const OpenElsewhere holder(bundle + "/Contents/x86_64-win/Synth.vst3", temp / "ready");
    ASSERT_TRUE(holder.started());
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "rename");
        {
            FaultDisk disk;
            disk.force_copy = copy;
            HoldingFolder folder = open_holding(disk);
            const auto held = folder.hold(bundle);
            ASSERT_FALSE(held);
            EXPECT_NE(held.error().find("in use by"), std::string::npos) << held.error();
            EXPECT_TRUE(folder.held().empty());
        }
        EXPECT_EQ(check_whole({{bundle, false}}), "");
    }
}

TEST_F(HoldingWindows, RoundTripsKeepAttributesTimesAndLongPaths)
{
    // The snapshot sees the whole tree, the deep file and the attributes among it.
    ASSERT_EQ(before[bundle].size(), 13U);
    const std::string deep = "/Contents/Resources/" + std::string(120, 'd') + "/" + std::string(120, 'e') +
                             "/" + std::string(30, 'f') + ".txt";
    ASSERT_TRUE(before[bundle].contains(deep));
    EXPECT_GT(bundle.size() + deep.size(), std::size_t{260});
    EXPECT_EQ(before[bundle]["/Contents/Resources/moduleinfo.json"].mode, unsigned{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(before[single][""].mode, unsigned{FILE_ATTRIBUTE_HIDDEN});
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "rename");
        FaultDisk disk;
        disk.force_copy = copy;
        {
            HoldingFolder folder = open_holding(disk);
            ASSERT_TRUE(folder.hold(bundle));
            ASSERT_TRUE(folder.hold(single));
        }
        EXPECT_EQ(check_whole({{bundle, true}, {single, true}}), "");
        {
            HoldingFolder folder = open_holding(disk);
            ASSERT_TRUE(folder.restore(bundle));
            ASSERT_TRUE(folder.restore(single));
        }
        EXPECT_EQ(check_whole({{bundle, false}, {single, false}}), "");
    }
}

TEST_F(HoldingWindows, OneHolderOfTheFolderAtATime)
{
    FaultDisk disk;
    HoldingFolder folder = open_holding(disk);
    FaultDisk other;
    std::vector<std::string> notes;
    const auto second = HoldingFolder::open(holding, other, {}, notes);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("another program is using this holding folder"), std::string::npos);
}

TEST_F(HoldingWindows, AFolderWrittenOnAnotherSystemIsRefused)
{
    Journal journal;
    JournalRecord record;
    record.original = "/usr/lib/vst/Delay.so";
    record.held = "usr/lib/vst/Delay.so";
    record.bytes = 1;
    record.hash = std::string(64, '0');
    record.held_at = "2026-01-01T00:00:00Z";
    record.stage = MoveStage::settled;
    journal.put(record);
    std::ofstream(holding + "/" + std::string(journal_name), std::ios::binary) << journal_text(journal);
    FaultDisk disk;
    std::vector<std::string> notes;
    const auto opened = HoldingFolder::open(holding, disk, {}, notes);
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("written on Linux or macOS"), std::string::npos) << opened.error();
}

} // namespace
} // namespace vireloup::testing
