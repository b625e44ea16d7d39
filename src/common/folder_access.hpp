#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vireloup {

// What a folder entry is. A link is reported as a link, whatever it points to.
// `other`: devices, FIFOs, sockets, and entries whose type cannot be told.
enum class EntryType { file, folder, link, other };

// What the file system says of one entry.
struct EntryStatus {
    EntryType type = EntryType::other;
    // The size in bytes the file system reports. The portable set gives 0
    // for anything but a plain file (Windows reports folders as 0 bytes).
    std::uint64_t size = 0;
};

// What reading the start of an entry gave.
struct HeadRead {
    bool opened = false;      // false: the entry could not be opened
    std::string_view bytes;   // what was read before the end or a failure
    bool read_failed = false; // a read failed after `bytes`
};

// A file opened for reads at any offset.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    virtual ~OpenFile() = default;
    // Reads up to buffer.size() bytes at `offset`; returns how many it got:
    // fewer at the end of the file or when a read fails.
    virtual std::size_t read_at(std::uint64_t offset, std::span<char> buffer) = 0;
};

// Called once per entry of a listed folder ("." and ".." left out), with the
// entry's name and its type as the listing gives it. Returns false to end
// the listing early.
using EntryVisitor = std::function<bool(std::string_view name, EntryType type)>;

// An open folder, and every way of looking at what lies in it without
// building a full path. `name` is an entry's name, or a relative path below
// the folder ("Contents/Resources/moduleinfo.json"), whose components are
// resolved by the system as any path (links in them followed); for the
// working folder it may be any path. A name that holds a NUL byte names
// nothing: every operation on it fails, and it never reaches a system call.
// Depth does not matter: the POSIX set works relative to open folders, so
// paths below it may be longer than the system's limit for a whole path.
class OpenFolder {
public:
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    virtual ~OpenFolder() = default;

    // Lists the folder in the file system's order, each entry's type taken
    // from the listing where the system gives it (so names cost no metadata
    // call). Returns false when it cannot be listed; an error part-way ends
    // the listing with what was listed.
    virtual bool list(const EntryVisitor& visit) = 0;

    // Opens a folder below this one. `follow_link`: whether the last
    // component may be a link to a folder. Nothing when it is missing, no
    // folder (or a link while `follow_link` is false) or cannot be opened.
    [[nodiscard]] virtual std::unique_ptr<OpenFolder> open_folder(std::string_view name,
                                                                  bool follow_link) const = 0;

    // The entry's type and size, the last link followed or not; nothing when
    // it cannot be read (missing, dangling link, no access).
    [[nodiscard]] virtual std::optional<EntryStatus> status(std::string_view name,
                                                            bool follow_link) const = 0;

    // Opens the entry once, links followed, and reads from its start until
    // `buffer` is full, the entry ends or a read fails; `bytes` of the result
    // lie in `buffer`. Never waits on a FIFO, socket or device.
    virtual HeadRead read_head(std::string_view name, std::span<char> buffer) const = 0;

    // Opens a plain file, links followed, for reads at any offset (what a
    // file's own tables point to). Nothing for a folder, FIFO, socket or
    // device, or when it cannot be opened; never waits on any of them.
    [[nodiscard]] virtual std::unique_ptr<OpenFile> open_plain_file(std::string_view name) const = 0;

    // The entry's bytes, at most `limit` of them; nothing when it cannot be
    // opened or a read fails.
    [[nodiscard]] std::optional<std::string> read_file(std::string_view name, std::size_t limit) const;
};

// How the disk is reached: returns the folder that paths are resolved from
// (the process's working folder). The system's own set: the POSIX one
// (openat, fstatat, fdopendir) or the Windows one (FindFirstFileExW and
// CreateFileW on UTF-16 paths in the "\\?\" form, so that no length limit
// applies; junctions and symbolic links are links); and one on the standard
// library alone (std::filesystem). Tests swap in the portable set.
using FolderAccess = std::unique_ptr<OpenFolder> (*)();

#if defined(_WIN32)
std::unique_ptr<OpenFolder> windows_working_folder();
#else
std::unique_ptr<OpenFolder> posix_working_folder();
#endif
std::unique_ptr<OpenFolder> portable_working_folder();

// The set this system uses.
FolderAccess native_folder_access() noexcept;

#if !defined(_WIN32)
// A path of any length made ready for the POSIX "*at" calls, as the POSIX
// set resolves names: a path longer than the system takes in one call has
// its leading pieces opened one after the other (each piece ends at a
// separator, so the kernel resolves every component as in one call), and
// `at()` is the folder reached, held open while this lives; `name()` is the
// rest. Otherwise `at()` is the working folder and `name()` the path.
class PathAt {
public:
    explicit PathAt(std::string_view path);
    ~PathAt();
    PathAt(const PathAt&) = delete;
    PathAt& operator=(const PathAt&) = delete;

    // False when a leading piece could not be opened; error() says why
    // (an errno value).
    [[nodiscard]] bool ok() const noexcept { return error_ == 0; }
    [[nodiscard]] int error() const noexcept { return error_; }
    [[nodiscard]] int at() const noexcept { return at_; }
    [[nodiscard]] const char* name() const noexcept { return name_.c_str(); }

private:
    int at_;
    int held_ = -1;
    std::string name_;
    int error_ = 0;
};
#endif

// Opens a folder given by its path, following links, through `access`.
// Nothing when it cannot be opened or the path holds a NUL byte.
std::unique_ptr<OpenFolder> open_folder_path(const std::string& path,
                                             FolderAccess access = native_folder_access());

} // namespace vireloup
