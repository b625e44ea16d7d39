#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vireloup {

// What tells two names of one folder apart from two folders: the device and
// the inode (on Windows the volume's serial number and the file's index).
struct NodeIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    friend auto operator<=>(const NodeIdentity&, const NodeIdentity&) = default;
};

// The few questions about the disk that deciding where a holding folder may
// be asks; the system's answers, or a test's.
class IdentityLookup {
public:
    IdentityLookup() = default;
    IdentityLookup(const IdentityLookup&) = delete;
    IdentityLookup& operator=(const IdentityLookup&) = delete;
    virtual ~IdentityLookup() = default;

    // What the path names, links followed; nothing when nothing is there.
    [[nodiscard]] virtual std::optional<NodeIdentity> followed(const std::string& path) const = 0;
    // What the path names itself when it is a folder, not a link to one.
    [[nodiscard]] virtual std::optional<NodeIdentity> own_folder(const std::string& path) const = 0;
    // The absolute path of an existing path with every link resolved.
    [[nodiscard]] virtual std::optional<std::string> resolved(const std::string& path) const = 0;
};

// The folder above an absolute path; "" above a root. A path that begins
// with '/' is a POSIX one; any other (a drive, a share) has '\\' and '/' as
// separators, "C:\\" being a root.
std::string folder_above(const std::string& path);

// The system's answers (stat, lstat, realpath).
std::unique_ptr<IdentityLookup> system_identity_lookup();

// A folder whose contents Reaper's plug-in scan reads, below it too, and
// why it counts as one ("a listed plug-in folder", "named in reaper.ini").
struct ScannedFolder {
    std::string path;
    std::string why;
};

// Where a holding folder would lie inside a scanned folder.
struct PlaceConflict {
    ScannedFolder scanned;
    // The folder on the way up from the holding folder that is the scanned
    // one: the scanned path itself, or another name of it (through a link,
    // or a second mount of it).
    std::string met;
};

// Whether Reaper's scan would find what is put in `holding` (an absolute
// path in plain form; it need not exist yet): the holding folder and every
// folder above it, as given and with links resolved, are compared by
// identity with each scanned folder that exists. The first one met, from
// the holding folder up, or nothing when the place is sound.
std::optional<PlaceConflict> holding_place_conflict(const std::string& holding,
                                                    const std::vector<ScannedFolder>& scanned,
                                                    const IdentityLookup& lookup);

// The folders on the way up from `holding` as holding_place_conflict
// compares them, nearest first; those that do not exist yet are left out.
std::vector<std::pair<std::string, NodeIdentity>> folders_on_the_way_up(const std::string& holding,
                                                                        const IdentityLookup& lookup);

// Whether an entry may go into a holding folder whose folders on the way up
// are `way_up`: not when the entry is a folder itself (not a link to one)
// that is among them, as the copy would then copy into itself; the error
// says so ("the holding folder lies inside it (as NAME)").
std::expected<void, std::string>
check_entry_holds_no_holding_folder(const std::string& entry,
                                    const std::vector<std::pair<std::string, NodeIdentity>>& way_up,
                                    const IdentityLookup& lookup);

} // namespace vireloup
