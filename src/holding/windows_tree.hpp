#pragma once

// Windows only: the walks over an entry's tree that the Windows holding disk
// is made of: digest, stamp, copy (with its digest), flush, removal and
// refilling. Reparse points (junctions, symbolic links) are never followed:
// they are copied, compared and removed as the links they are. Names are
// sorted so two copies read alike. Paths reach the system in the "\\?\"
// form, so no limit of 260 characters applies.

#include "holding/holding_disk.hpp"

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace vireloup::windows_tree {

// A handle closed at the end of its scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle()
    {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
    HANDLE handle_;
};

// A path both as the system takes it and as messages show it.
struct Place {
    std::wstring system; // "\\?\C:\..." form
    std::string shown;   // UTF-8, as it was given, '\' between the names added here
    [[nodiscard]] Place child(const std::wstring& name) const;
};

// The place of a UTF-8 path; an error when it cannot name a file (not UTF-8, a NUL).
std::expected<Place, std::string> place_of(const std::string& path);

// The error text for the calling thread's last Windows error (or `error`), naming `path`.
std::unexpected<std::string> failure(const std::string& path);
std::unexpected<std::string> failure(const std::string& path, DWORD error);

// What the system says of one node, not following a reparse point.
struct Node {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t volume = 0;
    std::uint64_t file_id = 0;
    FILETIME created{};
    FILETIME accessed{};
    FILETIME written{};
    DWORD links = 1;
    [[nodiscard]] bool is_link() const { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    [[nodiscard]] bool is_folder() const
    {
        return !is_link() && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
};

// Nothing when nothing is there (no such file, or a folder on the way missing).
std::expected<std::optional<Node>, std::string> node_at(const Place& place);

// Opens a node without following a reparse point, folders included.
HANDLE open_node(const std::wstring& path, DWORD access, DWORD share);

inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes a copy keeps and the digest covers.
inline constexpr DWORD kept_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The names in a folder, sorted by their UTF-8 bytes.
std::expected<std::vector<std::wstring>, std::string> sorted_names(const Place& folder);

// The named streams of a file (":name:$DATA"), sorted; none where the file
// system has none.
std::vector<std::wstring> named_streams(const Place& file);

std::expected<TreeDigest, std::string> digest(const std::string& path);
std::expected<std::string, std::string> stamp(const std::string& path);
std::expected<std::uint64_t, std::string> size_of(const std::string& path);
std::expected<CopiedTree, std::string> copy(const std::string& from, const std::string& to);
std::expected<void, std::string> flush(const std::string& path);
std::expected<void, std::string> flush_folder(const Place& folder);
std::expected<void, std::string> remove(const std::string& path);
std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to);

// Every file of the tree (reparse points not entered), at most `limit` of them.
std::expected<std::vector<Place>, std::string> files_of(const Place& entry, std::size_t limit);

// What the tree holds that only some file systems keep: named streams, hard
// links, reparse points; one example path of each.
struct TreeNeeds {
    std::optional<std::string> stream;
    std::optional<std::string> hard_link;
    std::optional<std::string> reparse_point;
};
std::expected<TreeNeeds, std::string> needs_of(const std::string& path);

} // namespace vireloup::windows_tree
