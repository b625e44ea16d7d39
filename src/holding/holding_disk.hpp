#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace vireloup {

// What a tree holds, in a form two trees can be compared by.
struct TreeDigest {
    std::uint64_t bytes = 0; // the sum of its files' sizes
    // SHA-256 over its names, kinds, modes, contents, link targets, extended
    // attributes (POSIX ACLs among them) and which of its files are one file
    // under two names (hard links)
    std::string hash;
    friend bool operator==(const TreeDigest&, const TreeDigest&) = default;
};

// An entry as its folder knows it, read without following a link and
// without reading a byte of it. The same identity after a rename proves the
// entry moved is the one that was looked at; another one at the same path
// means it was replaced or changed.
struct EntryIdentity {
    enum class Kind { file, folder, link, other };
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0; // modification time, nanoseconds since 1970 in UTC
    Kind kind = Kind::other;
    friend bool operator==(const EntryIdentity&, const EntryIdentity&) = default;
};

// What a copy read and wrote.
struct CopiedTree {
    TreeDigest digest; // of the bytes read from the source, which are the bytes written
    // SHA-256 over every node of the source as the copy met it (relative
    // name, device, inode, size, modification time): stamp() of the source
    // gives the same text as long as nothing in it was replaced or changed.
    std::string source_stamp;
};

// Every effect the holding folder has on the disk, so that tests can stop a
// move after any step, or make a step fail, and check what recovery makes of
// it. Paths are absolute. An entry is a file, a link (never followed: moved,
// copied and removed as a link) or a folder with everything in it. Errors
// name the path and the system's reason. Nothing here decides what to move:
// the holding folder's plan and journal do that, the same on every system.
class HoldingDisk {
public:
    HoldingDisk() = default;
    HoldingDisk(const HoldingDisk&) = delete;
    HoldingDisk& operator=(const HoldingDisk&) = delete;
    virtual ~HoldingDisk() = default;

    // Whether anything is there, a dangling link included.
    [[nodiscard]] virtual bool exists(const std::string& path) const = 0;

    // The entry's identity, not following a link; nothing when nothing is there.
    virtual std::expected<std::optional<EntryIdentity>, std::string> identity(const std::string& path) = 0;

    // Whether an entry at `path` can reach `folder` (an existing folder) by
    // a rename: both lie on one file system.
    virtual std::expected<bool, std::string> same_file_system(const std::string& path,
                                                              const std::string& folder) = 0;

    // Whether this process may take the entry away from its folder, looked
    // at before anything is moved, so that an original that cannot be
    // removed is never left half removed; the error says why not. Refused:
    // an entry that is, or holds, a mount point; one whose folder this
    // process may not change; one in a folder where only owners may remove
    // (a sticky folder) that is neither this process's nor in a folder of
    // its own. With `whole_tree` (a copy, whose source is removed file by
    // file), also one holding a folder that this process may not empty.
    virtual std::expected<void, std::string> check_removable(const std::string& path, bool whole_tree) = 0;

    // Whether a copy of the entry into `folder` (on another file system)
    // keeps what copy_tree keeps: the error names what would be lost
    // (extended attributes the destination refuses, say).
    virtual std::expected<void, std::string> check_keepable(const std::string& path,
                                                            const std::string& folder) = 0;

    // Whether `path` lies below `folder` with every folder on the way a real
    // folder (no link, no other kind), so that an entry reached by it is one
    // inside `folder`; the last component may be anything or missing.
    virtual std::expected<void, std::string> check_beneath(const std::string& folder,
                                                           const std::string& path) = 0;

    // Makes the folder and the missing ones above it, each one's creation
    // flushed to the disk.
    virtual std::expected<void, std::string> make_folders(const std::string& path) = 0;

    // Renames, never replacing what is at `to`. Not flushed: flush_folder
    // on both folders makes it last (a batch of renames flushes each folder
    // once).
    virtual std::expected<void, std::string> rename(const std::string& from, const std::string& to) = 0;

    // Copies the entry to `to`, which must not exist: files with their bytes
    // (holes kept as holes), folders with their contents, links as links,
    // files with several names inside the entry as one file with those
    // names; modes, times, extended attributes, POSIX ACLs and, where
    // permitted, owners kept. Each byte of the source is read once, for the
    // copy and its digest together.
    virtual std::expected<CopiedTree, std::string> copy_tree(const std::string& from,
                                                             const std::string& to) = 0;

    // The digest of what is there now (every byte read).
    virtual std::expected<TreeDigest, std::string> digest(const std::string& path) = 0;

    // The stamp of what is there now (see CopiedTree; no byte read).
    virtual std::expected<std::string, std::string> stamp(const std::string& path) = 0;

    // The sum of the sizes of the entry's files, from its folders' listings
    // (no byte read); a file with several names counted once.
    virtual std::expected<std::uint64_t, std::string> size_of(const std::string& path) = 0;

    // Flushes every file and folder of the entry, and the folder holding it, to the disk.
    virtual std::expected<void, std::string> flush_tree(const std::string& path) = 0;

    // Flushes a folder's list of names to the disk.
    virtual std::expected<void, std::string> flush_folder(const std::string& folder) = 0;

    // Removes the entry with everything in it (what is already gone is no
    // error) and flushes the folder that held it.
    virtual std::expected<void, std::string> remove_tree(const std::string& path) = 0;

    // Puts back at `to` whatever of it is missing, from `from`, a whole copy
    // of it: after a removal that failed part-way, the entry is whole again.
    // What is still at `to` is left as it is; flushed.
    virtual std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to) = 0;

    // Removes `folder` and the folders above it while they are empty, up to
    // and without `top`; stops quietly at the first that is not.
    virtual void prune_empty_folders(const std::string& folder, const std::string& top) = 0;

    // A journal file's text, at most `limit` bytes; nothing when there is no
    // such file. Read without following a link: a link, or anything but a
    // plain file, is an error.
    virtual std::expected<std::optional<std::string>, std::string> read_journal(const std::string& path,
                                                                                std::uint64_t limit) = 0;

    // Replaces a journal file whole: a new file written and flushed beside
    // it, renamed over it (never written through a link or into a file with
    // other names), its folder flushed.
    virtual std::expected<void, std::string> write_journal(const std::string& path,
                                                           const std::string& text) = 0;

    // Adds text at the end of a journal file and flushes it; the file is
    // made when missing (its folder flushed). A link, or a file with other
    // names, is refused.
    virtual std::expected<void, std::string> append_journal(const std::string& path,
                                                            const std::string& text) = 0;

    // Removes a journal file (a link as the link; none there is no error) and
    // flushes its folder.
    virtual std::expected<void, std::string> remove_journal(const std::string& path) = 0;

    // Removes what a stopped write_journal (of this version or an earlier
    // one) left in `folder`: its temporary files, nothing else.
    virtual void remove_journal_leftovers(const std::string& folder) = 0;

    // Holds the folder for this process alone until the result is let go;
    // an error when another process holds it.
    virtual std::expected<std::shared_ptr<void>, std::string> lock_folder(const std::string& folder) = 0;

    // Holds an entry outside against other processes moving it (into another
    // holding folder) until the result is let go; an error when another
    // process holds it.
    virtual std::expected<std::shared_ptr<void>, std::string> lock_entry(const std::string& path) = 0;
};

// The system's own disk.
std::unique_ptr<HoldingDisk> system_holding_disk();

} // namespace vireloup
