#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireloup::testing {

// A folder tree built for one test in a fresh temporary folder, removed with
// everything in it (locked folders included) when the test ends.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The absolute path of `relative` inside the tree; the tree itself for "".
    [[nodiscard]] std::string path(std::string_view relative = {}) const;

    // Each creates the parent folders it needs and returns path(relative).
    std::string folder(std::string_view relative);
    std::string file(std::string_view relative, std::string_view content = {});
    // A sparse file of `size` bytes, zero except for the given pieces.
    std::string file_of_size(std::string_view relative, std::uint64_t size,
                             const std::vector<std::pair<std::uint64_t, std::string>>& pieces = {});
    // A file that passes both library tests: a DLL exporting VSTPluginMain
    // (crafted_pe), 60,000 bytes in all.
    std::string plugin_dll(std::string_view relative);
    std::string symlink(std::string_view relative, std::string_view target);
    std::string fifo(std::string_view relative);
    std::string socket(std::string_view relative);
    // Removes every permission from an entry (a folder cannot be listed then).
    void lock(std::string_view relative);

private:
    std::string root_;
    std::vector<std::string> locked_;
};

} // namespace vireloup::testing
