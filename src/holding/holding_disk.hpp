#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace vireloup {

// What a tree holds, in a form two trees can be compared by.
struct TreeDigest {
    std::uint64_t bytes = 0; // the sum of its files' sizes
    std::string hash;        // SHA-256 over its names, kinds, modes, contents and link targets
    friend bool operator==(const TreeDigest&, const TreeDigest&) = default;
};

// Every effect the holding folder has on the disk, so that tests can stop a
// move after any step, or make a step fail, and check what recovery makes of
// it. Paths are absolute. An entry is a file, a link (never followed: moved,
// copied and removed as a link) or a folder with everything in it. Errors
// name the path and the system's reason.
class HoldingDisk {
public:
    HoldingDisk() = default;
    HoldingDisk(const HoldingDisk&) = delete;
    HoldingDisk& operator=(const HoldingDisk&) = delete;
    virtual ~HoldingDisk() = default;

    // Whether anything is there, a dangling link included.
    [[nodiscard]] virtual bool exists(const std::string& path) const = 0;

    // Whether an entry at `path` can reach `folder` (an existing folder) by
    // a rename: both lie on one file system.
    virtual std::expected<bool, std::string> same_file_system(const std::string& path,
                                                              const std::string& folder) = 0;

    // Whether this process may take the entry away from its folder; the
    // error says why not. Looked at before anything is copied, so that an
    // original that cannot be removed is never left half removed.
    virtual std::expected<void, std::string> check_removable(const std::string& path) = 0;

    // Makes the folder and the missing ones above it, each one's creation
    // flushed to the disk.
    virtual std::expected<void, std::string> make_folders(const std::string& path) = 0;

    // Renames, never replacing what is at `to`; both folders flushed.
    virtual std::expected<void, std::string> rename(const std::string& from, const std::string& to) = 0;

    // Copies the entry to `to`, which must not exist: files with their bytes,
    // folders with their contents, links as links; modes, times and, where
    // permitted, owners kept.
    virtual std::expected<void, std::string> copy_tree(const std::string& from, const std::string& to) = 0;

    virtual std::expected<TreeDigest, std::string> digest(const std::string& path) = 0;

    // Flushes every file and folder of the entry, and the folder holding it, to the disk.
    virtual std::expected<void, std::string> flush_tree(const std::string& path) = 0;

    // Removes the entry with everything in it (what is already gone is no
    // error) and flushes the folder that held it.
    virtual std::expected<void, std::string> remove_tree(const std::string& path) = 0;

    // Removes `folder` and the folders above it while they are empty, up to
    // and without `top`; stops quietly at the first that is not.
    virtual void prune_empty_folders(const std::string& folder, const std::string& top) = 0;

    // The journal's text, or "" when there is none yet; at most `limit` bytes.
    virtual std::expected<std::string, std::string> read_journal(const std::string& path,
                                                                 std::uint64_t limit) = 0;

    // Replaces the journal whole (the safe writer) and flushes its folder.
    virtual std::expected<void, std::string> write_journal(const std::string& path,
                                                           const std::string& text) = 0;

    // Holds the folder for this process alone until the result is let go;
    // an error when another process holds it.
    virtual std::expected<std::shared_ptr<void>, std::string> lock_folder(const std::string& folder) = 0;
};

// The system's own disk.
std::unique_ptr<HoldingDisk> system_holding_disk();

} // namespace vireloup
