#pragma once

#include "fault_disk.hpp"
#include "holding/holding_folder.hpp"
#include "tree_snapshot.hpp"

#include "common/temp_dir.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vireloup::testing {

// A plug-in folder with a bundle (an executable library, a read-only file, a
// read-only folder, links inside and out, a dangling link) and a single-file
// plug-in, every entry's times set to odd values; and a holding folder.
class HoldingFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Both trees made again as SetUp made them, whatever a test left.
    void remake();

    // Opens the holding folder as the next command would, recovery included.
    HoldingFolder open_holding(HoldingDisk& disk, HoldingOptions options = {});

    // The entries' states: each whole either at its original path and not
    // listed, or in the holding folder and listed, never both; "" when so,
    // else what is wrong. `held` says where each is expected.
    std::string check_whole(const std::map<std::string, bool>& held);

    void make_trees();

    TempDir temp;
    std::string plugins;
    std::string holding;
    std::string bundle;
    std::string single;
    std::map<std::string, std::map<std::string, EntryFacts>> before;
    std::vector<std::string> recovered;
};

// A tmpfs of `kilobytes` mounted on a new folder for the test's length;
// mounted() false where the process may not mount.
class TmpfsMount {
public:
    TmpfsMount(const std::string& folder, int kilobytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    [[nodiscard]] bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace vireloup::testing
