#include "holding/holding_disk.hpp"

#include "common/windows_path.hpp"
#include "holding/sha256.hpp"
#include "holding/windows_in_use.hpp"
#include "holding/windows_tree.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace vireloup {

namespace {

using windows_tree::failure;
using windows_tree::Handle;
using windows_tree::open_node;
using windows_tree::Place;
using windows_tree::place_of;
using windows_tree::share_all;

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

// The length of a path's root ("C:\", "\\server\share\", "\\?\C:\"), 0 when none.
std::size_t root_length(const std::string& path)
{
    std::size_t at = 0;
    if (path.starts_with("\\\\?\\") || path.starts_with("//?/")) {
        at = 4;
        if (path.compare(at, 4, "UNC\\") == 0 || path.compare(at, 4, "UNC/") == 0) {
            at += 4;
        } else {
            return path.size() >= at + 2 && path[at + 1] == ':' ? at + 3 : 0;
        }
    } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        at = 2;
    } else {
        return path.size() >= 2 && path[1] == ':' ? std::min<std::size_t>(3, path.size()) : 0;
    }
    // A share: its server and its name.
    for (int part = 0; part < 2 && at < path.size(); ++part) {
        while (at < path.size() && !is_separator(path[at])) {
            ++at;
        }
        at = std::min(at + 1, path.size());
    }
    return at;
}

std::string parent_of(const std::string& path)
{
    const std::size_t root = root_length(path);
    std::size_t end = path.size();
    while (end > root && is_separator(path[end - 1])) {
        --end;
    }
    while (end > root && !is_separator(path[end - 1])) {
        --end;
    }
    while (end > root && is_separator(path[end - 1])) {
        --end;
    }
    return path.substr(0, std::max(end, root));
}

std::string child_of(const std::string& folder, const std::string& name)
{
    return !folder.empty() && is_separator(folder.back()) ? folder + name : folder + "\\" + name;
}

// Whether `inner` lies below `outer`, comparing names as the system does (case ignored).
bool below(const std::string& inner, const std::string& outer)
{
    std::size_t length = outer.size();
    while (length > 0 && is_separator(outer[length - 1])) {
        --length;
    }
    if (inner.size() <= length + 1 || !is_separator(inner[length])) {
        return false;
    }
    const auto a = to_wide(inner.substr(0, length));
    const auto b = to_wide(outer.substr(0, length));
    return a && b &&
           CompareStringOrdinal(a->c_str(), static_cast<int>(a->size()), b->c_str(),
                                static_cast<int>(b->size()), TRUE) == CSTR_EQUAL;
}

std::expected<windows_tree::Node, std::string> node_there(const Place& place)
{
    auto node = windows_tree::node_at(place);
    if (!node) {
        return std::unexpected(node.error());
    }
    if (!*node) {
        return failure(place.shown, ERROR_FILE_NOT_FOUND);
    }
    return **node;
}

// The node at a path, or nothing when nothing is there.
std::expected<std::optional<windows_tree::Node>, std::string> node_of(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    return windows_tree::node_at(*place);
}

std::expected<std::uint64_t, std::string> volume_of(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    auto node = node_there(*place);
    if (!node) {
        return std::unexpected(node.error());
    }
    return node->volume;
}

std::expected<std::string, std::string> read_handle(HANDLE file, const std::string& path, std::uint64_t limit)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        return failure(path);
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        return std::unexpected(path + ": the journal is larger than any this program writes");
    }
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD read = 0;
        if (!ReadFile(file, text.data() + got,
                      static_cast<DWORD>(std::min<std::size_t>(text.size() - got, 1 << 20)), &read,
                      nullptr)) {
            return failure(path);
        }
        if (read == 0) {
            break;
        }
        got += read;
    }
    text.resize(got);
    return text;
}

std::expected<void, std::string> write_handle(HANDLE file, const std::string& path, std::string_view text)
{
    while (!text.empty()) {
        DWORD wrote = 0;
        if (!WriteFile(file, text.data(), static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20)),
                       &wrote, nullptr) ||
            wrote == 0) {
            return failure(path);
        }
        text.remove_prefix(wrote);
    }
    if (!FlushFileBuffers(file)) {
        return failure(path);
    }
    return {};
}

// A held handle as the result of a lock: let go, it closes and the lock goes.
std::shared_ptr<void> held_handle(HANDLE handle)
{
    return {handle, [](void* held) { CloseHandle(static_cast<HANDLE>(held)); }};
}

// The lock file every holding folder keeps (a folder itself cannot be locked).
constexpr const char* lock_name = "vireloup-holding.lock";

class SystemDisk final : public HoldingDisk {
public:
    [[nodiscard]] bool exists(const std::string& path) const override
    {
        const auto place = place_of(path);
        if (!place) {
            return false;
        }
        const auto node = windows_tree::node_at(*place);
        // A node that cannot be looked at is there all the same.
        return !node || node->has_value();
    }

    std::expected<std::optional<EntryIdentity>, std::string> identity(const std::string& path) override
    {
        auto node = node_of(path);
        if (!node) {
            return std::unexpected(node.error());
        }
        if (!*node) {
            return std::optional<EntryIdentity>();
        }
        const windows_tree::Node& found = **node;
        EntryIdentity identity;
        identity.device = found.volume;
        identity.inode = found.file_id;
        identity.size = found.is_folder() ? 0 : found.size;
        // 100-nanosecond steps since 1601 to nanoseconds since 1970.
        const std::int64_t ticks = static_cast<std::int64_t>(
            (std::uint64_t{found.written.dwHighDateTime} << 32) | found.written.dwLowDateTime);
        // Saturated far beyond any real time, as a crafted time may be.
        std::int64_t nanoseconds = 0;
        if (__builtin_mul_overflow(ticks - 116'444'736'000'000'000, std::int64_t{100}, &nanoseconds)) {
            nanoseconds = std::numeric_limits<std::int64_t>::max();
        }
        identity.modified_ns = nanoseconds;
        identity.kind = found.is_link()     ? EntryIdentity::Kind::link
                        : found.is_folder() ? EntryIdentity::Kind::folder
                                            : EntryIdentity::Kind::file;
        return identity;
    }

    std::expected<bool, std::string> same_file_system(const std::string& path,
                                                      const std::string& folder) override
    {
        // The entry's folder decides, and the entry itself (a reparse point
        // is moved as the name it is in its folder).
        const auto from = volume_of(parent_of(path));
        const auto entry = volume_of(path);
        const auto to = volume_of(folder);
        if (!from || !entry || !to) {
            return std::unexpected(!from ? from.error() : !entry ? entry.error() : to.error());
        }
        return *from == *to && *entry == *to;
    }

    std::expected<void, std::string> check_removable(const std::string& path, bool whole_tree) override
    {
        auto place = place_of(path);
        if (!place) {
            return std::unexpected(place.error());
        }
        auto node = node_there(*place);
        if (!node) {
            return std::unexpected(node.error());
        }
        // The entry itself may be taken from its folder...
        {
            const Handle entry(open_node(place->system, DELETE, share_all));
            if (!entry.valid()) {
                const DWORD error = GetLastError();
                if (error != ERROR_ACCESS_DENIED || (node->attributes & FILE_ATTRIBUTE_READONLY) == 0) {
                    return failure(path, error);
                }
            }
        }
        // ...and no other program uses a file of it. Looked at for a rename
        // too: a loaded DLL could be renamed, but then it could not be put
        // back while that program runs, and the program may load it again.
        if (auto free = windows_tree::check_not_in_use(*place); !free) {
            return free;
        }
        if (whole_tree && node->is_folder()) {
            return check_folders_removable(*place);
        }
        return {};
    }

    std::expected<void, std::string> check_keepable(const std::string& path,
                                                    const std::string& folder) override
    {
        auto needs = windows_tree::needs_of(path);
        if (!needs) {
            return std::unexpected(needs.error());
        }
        if (!needs->stream && !needs->hard_link && !needs->reparse_point) {
            return {};
        }
        auto place = place_of(folder);
        if (!place) {
            return std::unexpected(place.error());
        }
        const Handle handle(open_node(place->system, FILE_READ_ATTRIBUTES, share_all));
        DWORD flags = 0;
        if (!handle.valid() ||
            !GetVolumeInformationByHandleW(handle.get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
            return failure(folder);
        }
        std::string lost;
        const auto note = [&](const std::optional<std::string>& example, DWORD flag, const char* what) {
            if (example && (flags & flag) == 0) {
                lost += (lost.empty() ? "" : "; ") + std::string(what) + " (" + *example + ")";
            }
        };
        note(needs->stream, FILE_NAMED_STREAMS, "alternate data streams");
        note(needs->hard_link, FILE_SUPPORTS_HARD_LINKS, "hard links");
        note(needs->reparse_point, FILE_SUPPORTS_REPARSE_POINTS, "junctions or symbolic links");
        if (!lost.empty()) {
            return std::unexpected("the copy in " + folder + " would lose " + lost);
        }
        return {};
    }

    std::expected<void, std::string> check_beneath(const std::string& folder,
                                                   const std::string& path) override
    {
        if (!below(path, folder)) {
            return std::unexpected(path + ": not inside " + folder);
        }
        std::size_t at = folder.size();
        while (at < path.size() && is_separator(path[at])) {
            ++at;
        }
        for (;;) {
            while (at < path.size() && !is_separator(path[at])) {
                ++at;
            }
            if (at >= path.size()) {
                return {};
            }
            const std::string step = path.substr(0, at);
            auto node = node_of(step);
            if (!node) {
                return std::unexpected(node.error());
            }
            if (!*node) {
                return {};
            }
            if (!(*node)->is_folder()) {
                return std::unexpected(step + ": not a folder (" +
                                       ((*node)->is_link() ? "a junction or link" : "a file") +
                                       ") on the way to " + path);
            }
            ++at;
        }
    }

    std::expected<void, std::string> make_folders(const std::string& path) override
    {
        if (path.empty() || path.size() <= root_length(path) || exists(path)) {
            return {};
        }
        const std::string parent = parent_of(path);
        if (parent != path) {
            if (auto made = make_folders(parent); !made) {
                return made;
            }
        }
        auto place = place_of(path);
        if (!place) {
            return std::unexpected(place.error());
        }
        if (!CreateDirectoryW(place->system.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return failure(path);
        }
        return flush_folder(parent);
    }

    std::expected<void, std::string> rename(const std::string& from, const std::string& to) override
    {
        auto source = place_of(from);
        auto target = place_of(to);
        if (!source || !target) {
            return std::unexpected(source ? target.error() : source.error());
        }
        // Never MOVEFILE_COPY_ALLOWED (it cannot move folders and reports
        // success when its delete fails) nor MOVEFILE_REPLACE_EXISTING.
        if (!MoveFileExW(source->system.c_str(), target->system.c_str(), MOVEFILE_WRITE_THROUGH)) {
            return failure(from + " -> " + to);
        }
        return {};
    }

    std::expected<CopiedTree, std::string> copy_tree(const std::string& from, const std::string& to) override
    {
        return windows_tree::copy(from, to);
    }

    std::expected<TreeDigest, std::string> digest(const std::string& path) override
    {
        return windows_tree::digest(path);
    }

    std::expected<std::string, std::string> stamp(const std::string& path) override
    {
        return windows_tree::stamp(path);
    }

    std::expected<std::uint64_t, std::string> size_of(const std::string& path) override
    {
        return windows_tree::size_of(path);
    }

    std::expected<void, std::string> flush_tree(const std::string& path) override
    {
        if (auto flushed = windows_tree::flush(path); !flushed) {
            return flushed;
        }
        return flush_folder(parent_of(path));
    }

    std::expected<void, std::string> flush_folder(const std::string& folder) override
    {
        auto place = place_of(folder);
        if (!place) {
            return std::unexpected(place.error());
        }
        return windows_tree::flush_folder(*place);
    }

    std::expected<void, std::string> remove_tree(const std::string& path) override
    {
        if (auto removed = windows_tree::remove(path); !removed) {
            return removed;
        }
        return flush_folder(parent_of(path));
    }

    std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to) override
    {
        return windows_tree::fill_missing(from, to);
    }

    void prune_empty_folders(const std::string& folder, const std::string& top) override
    {
        std::string path = folder;
        while (below(path, top)) {
            const auto place = place_of(path);
            if (!place || !RemoveDirectoryW(place->system.c_str())) {
                return;
            }
            (void)flush_folder(parent_of(path));
            path = parent_of(path);
        }
    }

    std::expected<std::optional<std::string>, std::string> read_journal(const std::string& path,
                                                                        std::uint64_t limit) override
    {
        auto place = place_of(path);
        if (!place) {
            return std::unexpected(place.error());
        }
        auto node = windows_tree::node_at(*place);
        if (!node) {
            return std::unexpected(node.error());
        }
        if (!*node) {
            return std::optional<std::string>();
        }
        if ((*node)->is_link()) {
            return std::unexpected(path + ": the journal is a link, not a file");
        }
        if ((*node)->is_folder()) {
            return std::unexpected(path + ": the journal is not a file");
        }
        const Handle file(open_node(place->system, GENERIC_READ, share_all));
        if (!file.valid()) {
            return failure(path);
        }
        if (GetFileType(file.get()) != FILE_TYPE_DISK) {
            return std::unexpected(path + ": the journal is not a file");
        }
        auto text = read_handle(file.get(), path, limit);
        if (!text) {
            return std::unexpected(text.error());
        }
        return std::optional<std::string>(std::move(*text));
    }

    std::expected<void, std::string> write_journal(const std::string& path, const std::string& text) override
    {
        auto place = place_of(path);
        auto temporary = place_of(path + ".new");
        if (!place || !temporary) {
            return std::unexpected(place ? temporary.error() : place.error());
        }
        if (!DeleteFileW(temporary->system.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            return failure(temporary->shown);
        }
        {
            const Handle file(CreateFileW(temporary->system.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.valid()) {
                return failure(temporary->shown);
            }
            if (auto written = write_handle(file.get(), temporary->shown, text); !written) {
                DeleteFileW(temporary->system.c_str());
                return written;
            }
        }
        // Renamed over the journal: a link there is replaced, never written through.
        if (!MoveFileExW(temporary->system.c_str(), place->system.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const auto failed = failure(path);
            DeleteFileW(temporary->system.c_str());
            return failed;
        }
        return flush_folder(parent_of(path));
    }

    std::expected<void, std::string> append_journal(const std::string& path, const std::string& text) override
    {
        auto place = place_of(path);
        if (!place) {
            return std::unexpected(place.error());
        }
        auto node = windows_tree::node_at(*place);
        if (!node) {
            return std::unexpected(node.error());
        }
        if (*node && (*node)->is_link()) {
            return std::unexpected(path + ": the journal is a link, not a file");
        }
        const bool made = !*node;
        const Handle file(CreateFileW(place->system.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.valid()) {
            return failure(path);
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) {
            return failure(path);
        }
        if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            info.nNumberOfLinks != 1) {
            return std::unexpected(path + ": the journal is not a file of one name");
        }
        if (auto written = write_handle(file.get(), path, text); !written) {
            return written;
        }
        return made ? flush_folder(parent_of(path)) : std::expected<void, std::string>{};
    }

    std::expected<void, std::string> remove_journal(const std::string& path) override
    {
        auto place = place_of(path);
        if (!place) {
            return std::unexpected(place.error());
        }
        if (!DeleteFileW(place->system.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            return failure(path);
        }
        return flush_folder(parent_of(path));
    }

    void remove_journal_leftovers(const std::string& folder) override
    {
        const auto place = place_of(folder);
        if (!place) {
            return;
        }
        const auto names = windows_tree::sorted_names(*place);
        if (!names) {
            return;
        }
        for (const std::wstring& wide : *names) {
            const std::string name = from_wide(wide);
            // The temporaries of write_journal, "vireloup-holding.json.new",
            // and the first version's safe writer's, ".vireloup-NUMBER.tmp".
            const bool ours = name.starts_with("vireloup-holding.") && name.ends_with(".new");
            const bool earlier = name.starts_with(".vireloup-") && name.ends_with(".tmp") &&
                                 name.size() > 14 &&
                                 std::ranges::all_of(name.substr(10, name.size() - 14),
                                                     [](char c) { return c >= '0' && c <= '9'; });
            if (!ours && !earlier) {
                continue;
            }
            const Place leftover = place->child(wide);
            const auto node = windows_tree::node_at(leftover);
            if (node && *node && !(*node)->is_folder() && !(*node)->is_link()) {
                DeleteFileW(leftover.system.c_str());
            }
        }
    }

    std::expected<std::shared_ptr<void>, std::string> lock_folder(const std::string& folder) override
    {
        auto place = place_of(child_of(folder, lock_name));
        if (!place) {
            return std::unexpected(place.error());
        }
        const HANDLE file =
            CreateFileW(place->system.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return failure(folder);
        }
        OVERLAPPED at{};
        if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
                return std::unexpected(folder + ": another program is using this holding folder");
            }
            return failure(folder, error);
        }
        return held_handle(file);
    }

    std::expected<std::shared_ptr<void>, std::string> lock_entry(const std::string& path) override
    {
        // A plug-in file cannot carry a lock of its own (a Windows lock keeps
        // every other program from reading it): a named object per entry,
        // which the system lets go when the program ends, however it ends.
        auto place = place_of(path);
        if (!place) {
            return std::unexpected(place.error());
        }
        std::wstring key = place->system;
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
        Sha256 hash;
        hash.add(from_wide(key));
        const auto name = to_wide("Local\\vireloup-entry-" + hash.hex_digest());
        const HANDLE mutex = CreateMutexW(nullptr, FALSE, name->c_str());
        if (mutex == nullptr) {
            return failure(path);
        }
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            return std::unexpected(path + ": another program is moving it (into another holding folder?)");
        }
        return held_handle(mutex);
    }

private:
    std::expected<void, std::string> check_folders_removable(const Place& folder)
    {
        auto names = windows_tree::sorted_names(folder);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::wstring& name : *names) {
            const Place child = folder.child(name);
            auto node = node_there(child);
            if (!node) {
                return std::unexpected(node.error());
            }
            if (!node->is_folder()) {
                continue;
            }
            if (!Handle(open_node(child.system, DELETE, share_all)).valid()) {
                return failure(child.shown);
            }
            if (auto inner = check_folders_removable(child); !inner) {
                return inner;
            }
        }
        return {};
    }
};

} // namespace

std::unique_ptr<HoldingDisk> system_holding_disk()
{
    return std::make_unique<SystemDisk>();
}

} // namespace vireloup
