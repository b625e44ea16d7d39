#include "holding/windows_tree.hpp"

#include "common/text_file_parts.hpp"
#include "common/windows_path.hpp"
#include "holding/sha256.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <winioctl.h>

namespace vireloup::windows_tree {

namespace {

using text_file_parts::describe;

constexpr DWORD chunk_size = 1 << 16;

std::uint64_t as_number(FILETIME time)
{
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// A reparse point's own data (its tag and target), read without following it.
std::expected<std::string, std::string> reparse_data(const Place& place)
{
    const Handle link(open_node(place.system, FILE_READ_ATTRIBUTES, share_all));
    if (!link.valid()) {
        return failure(place.shown);
    }
    std::string data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE, '\0');
    DWORD got = 0;
    if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &got, nullptr)) {
        return failure(place.shown);
    }
    data.resize(got);
    return data;
}

std::expected<Node, std::string> existing_node(const Place& place)
{
    auto node = node_at(place);
    if (!node) {
        return std::unexpected(node.error());
    }
    if (!*node) {
        return failure(place.shown, ERROR_FILE_NOT_FOUND);
    }
    return **node;
}

// What a walk feeds its digest and stamp: every node in sorted order, a
// folder before its contents, lengths first so that no two different trees
// feed the same bytes.
class TreeHash {
public:
    void node(char kind, const std::string& relative, DWORD attributes, std::string_view extra)
    {
        const std::string head = std::string(1, kind) + std::to_string(relative.size()) + ":" + relative +
                                 std::to_string(attributes & kept_attributes & ~FILE_ATTRIBUTE_ARCHIVE) +
                                 ":" + std::to_string(extra.size()) + ":";
        hash_.add(head);
        hash_.add(extra);
    }
    void stamp(const std::string& relative, const Node& node)
    {
        stamp_.add(std::to_string(relative.size()) + ":" + relative + ":" + std::to_string(node.volume) +
                   ":" + std::to_string(node.file_id) + ":" + std::to_string(node.size) + ":" +
                   std::to_string(as_number(node.written)) + ";");
    }
    void stream(const std::wstring& name, std::uint64_t size)
    {
        const std::string text = from_wide(name);
        hash_.add("S" + std::to_string(text.size()) + ":" + text + std::to_string(size) + ":");
    }
    void bytes(std::string_view bytes)
    {
        hash_.add(bytes);
        total_ += bytes.size();
    }
    [[nodiscard]] std::uint64_t total() const { return total_; }
    TreeDigest digest() { return {total_, hash_.hex_digest()}; }
    std::string stamp_text() { return stamp_.hex_digest(); }

private:
    Sha256 hash_;
    Sha256 stamp_;
    std::uint64_t total_ = 0;
};

// Reads an open stream to its end, handing each chunk to `take`.
template <typename Take>
std::expected<void, std::string> read_chunks(HANDLE file, const std::string& shown, Take take)
{
    std::string buffer(chunk_size, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer.data(), chunk_size, &got, nullptr)) {
            return failure(shown);
        }
        if (got == 0) {
            return {};
        }
        if (auto taken = take(std::string_view(buffer.data(), got)); !taken) {
            return taken;
        }
    }
}

std::expected<void, std::string> write_all(HANDLE file, const std::string& shown, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD wrote = 0;
        if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) || wrote == 0) {
            return failure(shown);
        }
        bytes.remove_prefix(wrote);
    }
    return {};
}

// One stream of a file (its unnamed one when `stream` is empty) read into
// the hash and, with `target`, written there too; the error when the stream
// did not hold `expected` bytes (it changed while it was read).
std::expected<void, std::string> pass_stream(const Place& from, const std::wstring& stream,
                                             const Place* target, TreeHash& hash,
                                             std::optional<std::uint64_t> expected)
{
    const Handle source(CreateFileW((from.system + stream).c_str(), GENERIC_READ, share_all, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                    nullptr));
    if (!source.valid()) {
        return failure(from.shown + from_wide(stream));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(source.get(), &size)) {
        return failure(from.shown);
    }
    if (!stream.empty()) {
        hash.stream(stream, static_cast<std::uint64_t>(size.QuadPart));
    }
    std::optional<Handle> written;
    if (target != nullptr) {
        written.emplace(CreateFileW((target->system + stream).c_str(), GENERIC_WRITE, 0, nullptr,
                                    stream.empty() ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!written->valid()) {
            return failure(target->shown + from_wide(stream));
        }
    }
    const std::uint64_t before = hash.total();
    auto read = read_chunks(source.get(), from.shown, [&](std::string_view chunk) {
        hash.bytes(chunk);
        return written ? write_all(written->get(), target->shown, chunk) : std::expected<void, std::string>{};
    });
    if (!read) {
        return read;
    }
    const std::uint64_t count = hash.total() - before;
    if (count != static_cast<std::uint64_t>(size.QuadPart) || (expected && *expected != count)) {
        return std::unexpected(from.shown + ": the file changed size while it was read");
    }
    return {};
}

// Gives a copied node the source's times and attributes, the read-only one
// last of all.
std::expected<void, std::string> finish_node(const Place& to, const Node& node)
{
    {
        const Handle made(open_node(to.system, FILE_WRITE_ATTRIBUTES, share_all));
        if (!made.valid() || !SetFileTime(made.get(), &node.created, &node.accessed, &node.written)) {
            return failure(to.shown);
        }
    }
    const DWORD wanted = node.attributes & kept_attributes;
    if (wanted != 0 && !SetFileAttributesW(to.system.c_str(), wanted)) {
        return failure(to.shown);
    }
    return {};
}

// A walk that digests, stamps and (with a target) copies; files with several
// names inside the tree are noted by their file id, to be linked, not copied twice.
class Walk {
public:
    std::expected<void, std::string> add(const Place& from, const Place* to, const std::string& relative)
    {
        auto found = existing_node(from);
        if (!found) {
            return std::unexpected(found.error());
        }
        const Node node = *found;
        hash_.stamp(relative, node);
        if (node.is_link()) {
            auto data = reparse_data(from);
            if (!data) {
                return std::unexpected(data.error());
            }
            hash_.node('L', relative, node.attributes, *data);
            return to == nullptr ? std::expected<void, std::string>{} : copy_link(*to, node, *data);
        }
        if (!node.is_folder()) {
            return add_file(from, to, relative, node);
        }
        hash_.node('D', relative, node.attributes, {});
        if (to != nullptr && !CreateDirectoryW(to->system.c_str(), nullptr)) {
            return failure(to->shown);
        }
        auto names = sorted_names(from);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::wstring& name : *names) {
            const Place child_to = to == nullptr ? Place{} : to->child(name);
            if (auto added = add(from.child(name), to == nullptr ? nullptr : &child_to,
                                 relative + "/" + from_wide(name));
                !added) {
                return added;
            }
        }
        return to == nullptr ? std::expected<void, std::string>{} : finish_node(*to, node);
    }

    CopiedTree finish() { return {hash_.digest(), hash_.stamp_text()}; }
    std::string stamp() { return hash_.stamp_text(); }

private:
    std::expected<void, std::string> add_file(const Place& from, const Place* to, const std::string& relative,
                                              const Node& node)
    {
        if (node.links > 1) {
            const auto key = std::pair(node.volume, node.file_id);
            if (const auto first = names_.find(key); first != names_.end()) {
                hash_.node('H', relative, node.attributes, first->second.first);
                if (to != nullptr &&
                    !CreateHardLinkW(to->system.c_str(), first->second.second.c_str(), nullptr)) {
                    return failure(to->shown);
                }
                return {};
            }
            names_.emplace(key, std::pair(relative, to == nullptr ? std::wstring() : to->system));
        }
        hash_.node('F', relative, node.attributes, std::to_string(node.size));
        if (auto passed = pass_stream(from, L"", to, hash_, node.size); !passed) {
            return passed;
        }
        for (const std::wstring& stream : named_streams(from)) {
            if (auto passed = pass_stream(from, stream, to, hash_, std::nullopt); !passed) {
                return passed;
            }
        }
        return to == nullptr ? std::expected<void, std::string>{} : finish_node(*to, node);
    }

    static std::expected<void, std::string> copy_link(const Place& to, const Node& node,
                                                      const std::string& data)
    {
        const bool folder = (node.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder ? !CreateDirectoryW(to.system.c_str(), nullptr)
                   : !Handle(CreateFileW(to.system.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr))
                          .valid()) {
            return failure(to.shown);
        }
        const Handle link(open_node(to.system, GENERIC_WRITE, share_all));
        DWORD unused = 0;
        if (!link.valid() ||
            !DeviceIoControl(link.get(), FSCTL_SET_REPARSE_POINT, const_cast<char*>(data.data()),
                             static_cast<DWORD>(data.size()), nullptr, 0, &unused, nullptr)) {
            return failure(to.shown);
        }
        const Handle made(open_node(to.system, FILE_WRITE_ATTRIBUTES, share_all));
        if (!made.valid() || !SetFileTime(made.get(), &node.created, &node.accessed, &node.written)) {
            return failure(to.shown);
        }
        return {};
    }

    TreeHash hash_;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<std::string, std::wstring>> names_;
};

std::expected<void, std::string> flush_node(const Place& place)
{
    auto found = existing_node(place);
    if (!found) {
        return std::unexpected(found.error());
    }
    if (found->is_link()) {
        return {}; // a link's data is flushed with its folder
    }
    if (found->is_folder()) {
        auto names = sorted_names(place);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::wstring& name : *names) {
            if (auto flushed = flush_node(place.child(name)); !flushed) {
                return flushed;
            }
        }
        return flush_folder(place);
    }
    // Flushing takes a handle that may write, which a read-only file refuses:
    // the attribute is lifted for that moment.
    const bool read_only = (found->attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only &&
        !SetFileAttributesW(place.system.c_str(), found->attributes & ~FILE_ATTRIBUTE_READONLY)) {
        return failure(place.shown);
    }
    DWORD error = ERROR_SUCCESS;
    {
        const Handle file(open_node(place.system, GENERIC_WRITE, share_all));
        if (!file.valid() || !FlushFileBuffers(file.get())) {
            error = GetLastError();
        }
    }
    if (read_only && !SetFileAttributesW(place.system.c_str(), found->attributes) && error == ERROR_SUCCESS) {
        error = GetLastError();
    }
    return error == ERROR_SUCCESS ? std::expected<void, std::string>{} : failure(place.shown, error);
}

std::expected<void, std::string> remove_node(const Place& place)
{
    auto found = node_at(place);
    if (!found) {
        return std::unexpected(found.error());
    }
    if (!*found) {
        return {};
    }
    const Node node = **found;
    const bool folder = (node.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (node.is_folder()) {
        auto names = sorted_names(place);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::wstring& name : *names) {
            if (auto removed = remove_node(place.child(name)); !removed) {
                return removed;
            }
        }
    }
    // The read-only attribute goes first, and comes back when the removal fails.
    const bool read_only = (node.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only && !SetFileAttributesW(place.system.c_str(), node.attributes & ~FILE_ATTRIBUTE_READONLY)) {
        return failure(place.shown);
    }
    if (folder ? RemoveDirectoryW(place.system.c_str()) : DeleteFileW(place.system.c_str())) {
        return {};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {};
    }
    if (read_only) {
        SetFileAttributesW(place.system.c_str(), node.attributes);
    }
    return failure(place.shown, error);
}

std::expected<void, std::string> fill_node(const Place& from, const Place& to)
{
    auto there = node_at(to);
    if (!there) {
        return std::unexpected(there.error());
    }
    if (!*there) {
        Walk walk;
        return walk.add(from, &to, "");
    }
    auto source = existing_node(from);
    if (!source) {
        return std::unexpected(source.error());
    }
    if (!source->is_folder() || !(*there)->is_folder()) {
        return {}; // still there: left as it is
    }
    auto names = sorted_names(from);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::wstring& name : *names) {
        if (auto filled = fill_node(from.child(name), to.child(name)); !filled) {
            return filled;
        }
    }
    return finish_node(to, *source);
}

// Visits the node at `place` and, below a folder, every node inside it in
// name order; links are visited, never followed.
template <typename Visit> std::expected<void, std::string> each_node(const Place& place, const Visit& visit)
{
    auto found = existing_node(place);
    if (!found) {
        return std::unexpected(found.error());
    }
    if (auto visited = visit(place, *found); !visited) {
        return visited;
    }
    if (found->is_link() || !found->is_folder()) {
        return {};
    }
    auto names = sorted_names(place);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::wstring& name : *names) {
        if (auto walked = each_node(place.child(name), visit); !walked) {
            return walked;
        }
    }
    return {};
}

bool is_plain_file(const Node& node)
{
    return !node.is_link() && !node.is_folder();
}

std::expected<void, std::string> collect_files(const Place& place, std::size_t limit,
                                               std::vector<Place>& files)
{
    return each_node(place,
                     [limit, &files](const Place& at, const Node& node) -> std::expected<void, std::string> {
                         if (!is_plain_file(node)) {
                             return {};
                         }
                         if (files.size() >= limit) {
                             return std::unexpected(at.shown + ": more than " + std::to_string(limit) +
                                                    " files in one entry, more than any plug-in holds");
                         }
                         files.push_back(at);
                         return {};
                     });
}

std::expected<void, std::string> collect_needs(const Place& place, TreeNeeds& needs)
{
    return each_node(place, [&needs](const Place& at, const Node& node) -> std::expected<void, std::string> {
        if (node.is_link()) {
            needs.reparse_point = needs.reparse_point.value_or(at.shown);
        } else if (!node.is_folder()) {
            if (node.links > 1) {
                needs.hard_link = needs.hard_link.value_or(at.shown);
            }
            if (!named_streams(at).empty()) {
                needs.stream = needs.stream.value_or(at.shown);
            }
        }
        return {};
    });
}

std::expected<void, std::string>
add_sizes(const Place& place, std::set<std::pair<std::uint64_t, std::uint64_t>>& seen, std::uint64_t& total)
{
    return each_node(
        place, [&seen, &total](const Place&, const Node& node) -> std::expected<void, std::string> {
            if (is_plain_file(node) && (node.links <= 1 || seen.emplace(node.volume, node.file_id).second)) {
                total += node.size;
            }
            return {};
        });
}

} // namespace

Place Place::child(const std::wstring& name) const
{
    return {system + L"\\" + name, shown + "\\" + from_wide(name)};
}

std::expected<Place, std::string> place_of(const std::string& path)
{
    const auto wide = system_path(path);
    if (!wide) {
        return std::unexpected(path + ": not a name a Windows file can have");
    }
    return Place{*wide, path};
}

std::unexpected<std::string> failure(const std::string& path)
{
    return failure(path, GetLastError());
}

std::unexpected<std::string> failure(const std::string& path, DWORD error)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return std::unexpected(path + ": in use by another program (is Reaper running?)");
    }
    return std::unexpected(describe(errno_from_windows(error), path));
}

HANDLE open_node(const std::wstring& path, DWORD access, DWORD share)
{
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::expected<std::optional<Node>, std::string> node_at(const Place& place)
{
    const Handle handle(open_node(place.system, FILE_READ_ATTRIBUTES, share_all));
    if (!handle.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return std::optional<Node>();
        }
        return failure(place.shown, error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        return failure(place.shown);
    }
    Node node;
    node.attributes = info.dwFileAttributes;
    node.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    node.volume = info.dwVolumeSerialNumber;
    node.file_id = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    node.created = info.ftCreationTime;
    node.accessed = info.ftLastAccessTime;
    node.written = info.ftLastWriteTime;
    node.links = info.nNumberOfLinks;
    // The 64-bit volume number where the system gives one: two volumes may
    // share the short serial, and Wine gives each mounted file system its own.
    FILE_ID_INFO ids{};
    if (GetFileInformationByHandleEx(handle.get(), FileIdInfo, &ids, sizeof ids)) {
        node.volume = ids.VolumeSerialNumber;
        std::uint64_t low = 0;
        static_assert(sizeof ids.FileId.Identifier >= sizeof low);
        std::copy_n(ids.FileId.Identifier, sizeof low, reinterpret_cast<unsigned char*>(&low));
        node.file_id = low;
    }
    return node;
}

std::expected<std::vector<std::wstring>, std::string> sorted_names(const Place& folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((folder.system + L"\\*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        return failure(folder.shown);
    }
    std::vector<std::pair<std::string, std::wstring>> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.emplace_back(from_wide(name), name);
        }
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        return failure(folder.shown, error);
    }
    std::ranges::sort(names);
    std::vector<std::wstring> sorted;
    sorted.reserve(names.size());
    for (auto& [key, name] : names) {
        sorted.push_back(std::move(name));
    }
    return sorted;
}

std::vector<std::wstring> named_streams(const Place& file)
{
    std::vector<std::wstring> streams;
    WIN32_FIND_STREAM_DATA found{};
    const HANDLE search = FindFirstStreamW(file.system.c_str(), FindStreamInfoStandard, &found, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return streams; // none, or a file system without streams
    }
    do {
        const std::wstring name = found.cStreamName;
        if (name != L"::$DATA") {
            streams.push_back(name);
        }
    } while (FindNextStreamW(search, &found) && streams.size() < 4096);
    FindClose(search);
    std::ranges::sort(streams);
    return streams;
}

std::expected<TreeDigest, std::string> digest(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    Walk walk;
    if (auto added = walk.add(*place, nullptr, ""); !added) {
        return std::unexpected(added.error());
    }
    return walk.finish().digest;
}

std::expected<std::string, std::string> stamp(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    Walk walk;
    if (auto added = walk.add(*place, nullptr, ""); !added) {
        return std::unexpected(added.error());
    }
    return walk.stamp();
}

std::expected<std::uint64_t, std::string> size_of(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    std::uint64_t total = 0;
    if (auto added = add_sizes(*place, seen, total); !added) {
        return std::unexpected(added.error());
    }
    return total;
}

std::expected<CopiedTree, std::string> copy(const std::string& from, const std::string& to)
{
    auto source = place_of(from);
    auto target = place_of(to);
    if (!source || !target) {
        return std::unexpected(source ? target.error() : source.error());
    }
    Walk walk;
    if (auto added = walk.add(*source, &*target, ""); !added) {
        return std::unexpected(added.error());
    }
    return walk.finish();
}

std::expected<void, std::string> flush_folder(const Place& folder)
{
    const Handle handle(open_node(folder.system, GENERIC_WRITE, share_all));
    if (!handle.valid()) {
        // A folder some file systems will not open for writing: what it lists
        // reaches the disk with the files' own flushes.
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED ? std::expected<void, std::string>{}
                                            : failure(folder.shown, error);
    }
    if (!FlushFileBuffers(handle.get())) {
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_FUNCTION && error != ERROR_INVALID_PARAMETER &&
            error != ERROR_ACCESS_DENIED) {
            return failure(folder.shown, error);
        }
    }
    return {};
}

std::expected<void, std::string> flush(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    return flush_node(*place);
}

std::expected<void, std::string> remove(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    return remove_node(*place);
}

std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to)
{
    auto source = place_of(from);
    auto target = place_of(to);
    if (!source || !target) {
        return std::unexpected(source ? target.error() : source.error());
    }
    if (auto filled = fill_node(*source, *target); !filled) {
        return filled;
    }
    return flush_node(*target);
}

std::expected<std::vector<Place>, std::string> files_of(const Place& entry, std::size_t limit)
{
    std::vector<Place> files;
    if (auto collected = collect_files(entry, limit, files); !collected) {
        return std::unexpected(collected.error());
    }
    return files;
}

std::expected<TreeNeeds, std::string> needs_of(const std::string& path)
{
    auto place = place_of(path);
    if (!place) {
        return std::unexpected(place.error());
    }
    TreeNeeds needs;
    if (auto collected = collect_needs(*place, needs); !collected) {
        return std::unexpected(collected.error());
    }
    return needs;
}

} // namespace vireloup::windows_tree
