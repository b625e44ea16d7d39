#pragma once

#include "common/folder_access.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace vireloup {

// One walk over the tree below one folder, shared by everything that searches
// folders (the plug-in scan, the inventory of every format, the listing of
// project folders).
//
// The rules:
// - The walked folder may be reached through a link; it is not an entry.
// - Every entry is reported once, when the folder holding it is listed; so a
//   folder comes before everything inside it. Siblings come in the file
//   system's listing order (nothing is sorted); after a folder's entries,
//   its sub-folders are walked one after the other, in that same order,
//   each to its end (depth first).
// - Links are reported (type `link`) and never entered, whatever they point
//   to; so are devices, FIFOs and sockets (type `other`).
// - A folder that cannot be opened or listed (no access, vanished, replaced
//   by a link since it was listed) is passed over with everything below it;
//   the walk goes on. Those who must not miss anything below the walked
//   folder are told its path (see UnlistedVisitor).
// - Depth does not matter: every folder is opened relative to its parent's
//   open descriptor, so paths below the walked folder may be far longer than
//   the system's limit for one path; the number of descriptors held stays
//   bounded however deep or wide the tree is.
// - It ends early when `stop` is requested or the visitor says so, keeping
//   whatever the visitor gathered.
//
// A use:
//     walk_folder(folder, [&](const WalkEntry& entry) {
//         if (entry.name().ends_with(".vst3") && entry.is_folder()) {
//             // Look inside the bundle through its open parent, at any depth.
//             if (auto bundle = entry.open_as_folder()) {
//                 auto json = bundle->read_file("Contents/Resources/moduleinfo.json", 1 << 20);
//             }
//         }
//         found.push_back(entry.relative_path());
//         return WalkStep::go_on;
//     }, stop);

// What the visitor wants after an entry.
enum class WalkStep {
    go_on,         // and enter the entry later if it is a folder
    skip_contents, // do not enter this folder (the same as go_on for the rest)
    stop,          // end the walk now
};

// One entry met by the walk. Valid only during the visitor's call; copy what
// must outlive it.
class WalkEntry {
public:
    WalkEntry(const OpenFolder& folder, std::string_view folder_path, std::size_t depth,
              std::string_view name, EntryType type) noexcept
        : folder_(&folder), folder_path_(folder_path), depth_(depth), name_(name), type_(type)
    {
    }

    // The entry's name in its folder, as the file system gives it.
    [[nodiscard]] std::string_view name() const noexcept { return name_; }
    // Its type as listed: a link to a folder is a `link`, not a `folder`.
    [[nodiscard]] EntryType type() const noexcept { return type_; }
    // A real folder, which the walk enters later unless told not to.
    [[nodiscard]] bool is_folder() const noexcept { return type_ == EntryType::folder; }
    // The path of the folder holding it, relative to the walked folder: its
    // components joined with '/', "" for the walked folder itself.
    [[nodiscard]] std::string_view folder_path() const noexcept { return folder_path_; }
    // 0 for the entries of the walked folder itself, 1 one level below...
    [[nodiscard]] std::size_t depth() const noexcept { return depth_; }
    // folder_path() and name() joined, with `separator` between components.
    [[nodiscard]] std::string relative_path(char separator = '/') const;

    // The open folder holding the entry: everything below examines the entry
    // through it, by name, never by its full path.
    [[nodiscard]] const OpenFolder& folder() const noexcept { return *folder_; }
    // The entry's type and size, links followed or not.
    [[nodiscard]] std::optional<EntryStatus> status(bool follow_link = true) const
    {
        return folder_->status(name_, follow_link);
    }
    // Reads the entry's first bytes into `buffer` (see OpenFolder::read_head).
    HeadRead read_head(std::span<char> buffer) const { return folder_->read_head(name_, buffer); }
    // The entry's bytes, at most `limit`; nothing when it cannot be read.
    [[nodiscard]] std::optional<std::string> read_file(std::size_t limit) const
    {
        return folder_->read_file(name_, limit);
    }
    // Opens the entry as a folder (for instance to look inside a bundle
    // before the walk gets there); a link is followed only when asked.
    [[nodiscard]] std::unique_ptr<OpenFolder> open_as_folder(bool follow_link = false) const
    {
        return folder_->open_folder(name_, follow_link);
    }

private:
    const OpenFolder* folder_;
    std::string_view folder_path_;
    std::size_t depth_;
    std::string_view name_;
    EntryType type_;
};

using WalkVisitor = std::function<WalkStep(const WalkEntry& entry)>;

// Called for each folder below the walked one that was passed over because
// it could not be opened or listed, with its path relative to the walked
// folder (components joined with '/'). A walk ended early names nothing more.
using UnlistedVisitor = std::function<void(std::string_view relative_path)>;

// How many folders the walk keeps open at most while their sub-folders wait;
// past it the oldest are closed and opened again by name when their turn
// comes.
inline constexpr std::size_t default_open_folder_limit = 64;

// Walks the tree below `folder` (a path; links followed to it), calling
// `visit` for every entry. Returns false when `folder` itself cannot be
// opened or listed (missing, no folder, no access, a NUL byte in its path),
// true otherwise, also when the walk ended early.
bool walk_folder(const std::string& folder, const WalkVisitor& visit, const std::stop_token& stop = {},
                 FolderAccess access = native_folder_access(),
                 std::size_t open_folder_limit = default_open_folder_limit);

// The same walk, naming every folder below `folder` that it passed over.
bool walk_folder(const std::string& folder, const WalkVisitor& visit, const UnlistedVisitor& unlisted,
                 const std::stop_token& stop, FolderAccess access = native_folder_access(),
                 std::size_t open_folder_limit = default_open_folder_limit);

} // namespace vireloup
