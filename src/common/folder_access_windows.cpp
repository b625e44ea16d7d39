/*
 * Lists folders, examines entries and opens files on Windows, each by a name taken relative to a
 * folder object. Control starts at the working folder, whose open_folder gives further folder
 * objects; their methods turn a name into a full path and hand that to the helpers or straight to
 * a Win32 call. A folder object holds a path and no handle, so each call looks the path up anew
 * and may find an entry changed since the last one. The helpers come in two kinds, one describing
 * a link itself and one describing what it leads to.
 */
#include "common/folder_access.hpp"
#include "common/windows_path.hpp"

#include <algorithm>
#include <utility>
#include <vector>
#include <windows.h>

namespace vireloup {

namespace {

// A handle closed on every way out.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) noexcept : handle_(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle()
    {
        // Both values are tested because Win32 calls differ in what they return on failure:
        // CreateFileW gives INVALID_HANDLE_VALUE, others give null.
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    [[nodiscard]] bool valid() const noexcept
    {
        return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
    }
    [[nodiscard]] HANDLE get() const noexcept { return handle_; }

private:
    HANDLE handle_;
};

// An open fails when another program's access is not covered by these flags, so all three are
// given. FILE_SHARE_DELETE also lets others rename or delete the file while it is held here.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Symbolic links and junctions are links; other reparse points (files kept
// in the cloud, deduplicated files) are what they hold.
bool is_link(DWORD attributes, DWORD reparse_tag)
{
    // The attribute is tested first because the find data's reserved field holds a reparse tag
    // only when that attribute is set.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (reparse_tag == IO_REPARSE_TAG_SYMLINK || reparse_tag == IO_REPARSE_TAG_MOUNT_POINT);
}

EntryType type_of(DWORD attributes, DWORD reparse_tag)
{
    // Links go first: a junction or a symbolic link to a folder also carries the directory
    // attribute and would otherwise be taken for a real folder.
    if (is_link(attributes, reparse_tag)) {
        return EntryType::link;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EntryType::folder;
    }
    if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        return EntryType::other;
    }
    return EntryType::file;
}

std::uint64_t size_of(DWORD high, DWORD low)
{
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967296 + 5 = 4294967301. File indexes, which come in the same two halves, are
    // joined here too.
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The entry itself, a link not followed.
std::optional<EntryStatus> status_of_entry(const std::wstring& path)
{
    WIN32_FIND_DATAW data{};
    const HANDLE find =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
        // A find handle must be closed with FindClose and not CloseHandle, which is why
        // OwnedHandle does not hold it. The data was already copied into `data`.
        FindClose(find);
        const EntryType type = type_of(data.dwFileAttributes, data.dwReserved0);
        return EntryStatus{type,
                           type == EntryType::file ? size_of(data.nFileSizeHigh, data.nFileSizeLow) : 0};
    }
    // A drive's root or a share cannot be found as an entry of a folder.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    // A missing path comes here as well, after the search failed, and fails again, which gives the
    // empty result.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
        return std::nullopt;
    }
    // This call gives no reparse tag. With 0 passed, is_link is false and the directory and device
    // attributes decide.
    const EntryType type = type_of(attributes.dwFileAttributes, 0);
    return EntryStatus{
        type, type == EntryType::file ? size_of(attributes.nFileSizeHigh, attributes.nFileSizeLow) : 0};
}

// What the path leads to, links followed.
std::optional<EntryStatus> status_of_target(const std::wstring& path)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW refuses to open a folder. Links are followed
    // because FILE_FLAG_OPEN_REPARSE_POINT is absent, and asking for attributes alone avoids
    // needing the right to read the contents.
    const OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return std::nullopt;
    }
    // Pipes and character devices stop here, before the query for file information that is meant
    // for disk files.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        return EntryStatus{EntryType::other, 0};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        return std::nullopt;
    }
    const EntryType type =
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryType::folder : EntryType::file;
    return EntryStatus{type, type == EntryType::file ? size_of(info.nFileSizeHigh, info.nFileSizeLow) : 0};
}

// What tells a folder from every other: its volume and its number there.
struct FolderIdentity {
    DWORD volume = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// Two paths leading to the same folder give equal results, as the handle is opened with links
// followed. Comparing path text would miss that.
std::optional<FolderIdentity> identity_of(const std::wstring& path)
{
    const OwnedHandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!folder.valid() || !GetFileInformationByHandle(folder.get(), &info)) {
        return std::nullopt;
    }
    return FolderIdentity{info.dwVolumeSerialNumber, size_of(info.nFileIndexHigh, info.nFileIndexLow)};
}

// A file opened with every sharing flag, read at any offset.
class WindowsFile final : public OpenFile {
public:
    // Takes over the handle, which must be valid: the destructor closes it without a test.
    explicit WindowsFile(HANDLE handle) noexcept : handle_(handle) {}
    ~WindowsFile() override { CloseHandle(handle_); }

    std::size_t read_at(std::uint64_t offset, std::span<char> buffer) override
    {
        std::size_t count = 0;
        // Repeats until the buffer is full, since one ReadFile may give less than asked. A failure
        // and the end of the file both leave the loop, so a count below the buffer's size does not
        // tell which of them happened.
        while (count < buffer.size()) {
            OVERLAPPED at{};
            // The position goes with each request, so a read does not depend on where the last one
            // ended. Position 4294967301 is split into OffsetHigh 1 and Offset 5.
            const std::uint64_t position = offset + count;
            at.Offset = static_cast<DWORD>(position);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            // ReadFile takes a 32-bit length, so a larger buffer is filled in pieces of at most 1
            // GiB.
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - count, 1U << 30));
            DWORD got = 0;
            if (!ReadFile(handle_, buffer.data() + count, wanted, &got, &at) || got == 0) {
                break;
            }
            count += got;
        }
        return count;
    }

private:
    HANDLE handle_;
};

// A folder known by its path in the system's form ("\\?\C:\Audio"); the
// working folder has none, and takes any path. Each folder knows the folders
// it was opened through: a folder that is one of them (a link the system
// does not show as one, as Wine shows POSIX links) is not opened again, so
// no loop is followed.
class WindowsFolder final : public OpenFolder {
public:
    WindowsFolder(std::wstring path, std::vector<FolderIdentity> opened_through)
        : path_(std::move(path)), opened_through_(std::move(opened_through))
    {
    }

    bool list(const EntryVisitor& visit) override
    {
        const std::wstring folder = path_.empty() ? system_path(std::wstring(L".")) : path_;
        WIN32_FIND_DATAW data{};
        const HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            return false;
        }
        do {
            const std::wstring_view name(data.cFileName);
            if (name == L"." || name == L"..") {
                // In a do-while loop this jumps to the condition, so FindNextFileW still moves on
                // to the next entry.
                continue;
            }
            if (!visit(from_wide(name), type_of(data.dwFileAttributes, data.dwReserved0))) {
                // A visitor that ends the listing is not a failure: the find handle is still
                // closed below and the result is true.
                break;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return true;
    }

    std::unique_ptr<OpenFolder> open_folder(std::string_view name, bool follow_link) const override
    {
        const std::optional<std::wstring> path = below(name);
        if (!path) {
            return nullptr;
        }
        if (!follow_link) {
            // Looks at the entry itself first, because status_of_target follows links and would
            // report a link to a folder as a folder.
            const auto entry = status_of_entry(*path);
            if (!entry || entry->type != EntryType::folder) {
                return nullptr;
            }
        }
        const auto target = status_of_target(*path);
        if (!target || target->type != EntryType::folder) {
            return nullptr;
        }
        // The chain holds the folders above this one; this folder joins it when a child is opened.
        // Opening B through A gives B the chain [A], and opening C through B gives C the chain [A,
        // B]. If C turns out to be A again, its identity is found in the chain and the open is
        // refused. The name "." is refused likewise, as the child is then the folder itself.
        std::vector<FolderIdentity> chain = opened_through_;
        // The working folder adds no identity, so a folder opened directly from it starts with an
        // empty chain.
        if (!path_.empty()) {
            const std::optional<FolderIdentity> self = identity_of(path_);
            const std::optional<FolderIdentity> child = identity_of(*path);
            // With either identity unknown a loop could not be ruled out, so the folder is not
            // opened.
            if (!self || !child) {
                return nullptr;
            }
            if (chain.empty() || chain.back() != *self) {
                chain.push_back(*self);
            }
            if (std::find(chain.begin(), chain.end(), *child) != chain.end()) {
                return nullptr;
            }
        }
        return std::make_unique<WindowsFolder>(*path, std::move(chain));
    }

    std::optional<EntryStatus> status(std::string_view name, bool follow_link) const override
    {
        const std::optional<std::wstring> path = below(name);
        if (!path) {
            return std::nullopt;
        }
        return follow_link ? status_of_target(*path) : status_of_entry(*path);
    }

    HeadRead read_head(std::string_view name, std::span<char> buffer) const override
    {
        const std::optional<std::wstring> path = below(name);
        if (!path) {
            return {};
        }
        // Shared for everything: a file another program holds open is read.
        const OwnedHandle file(CreateFileW(path->c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            return {};
        }
        HeadRead head{.opened = true, .bytes = {}, .read_failed = false};
        if (GetFileType(file.get()) != FILE_TYPE_DISK) {
            // A pipe or a device might never answer.
            head.bytes = std::string_view(buffer.data(), 0);
            return head;
        }
        std::size_t count = 0;
        while (count < buffer.size()) {
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - count, 1U << 30));
            DWORD got = 0;
            // Without an OVERLAPPED structure the end of the file is a successful read of 0 bytes,
            // so here, unlike in read_at, a failure can be told from the end. Bytes read before a
            // failure are still handed out.
            if (!ReadFile(file.get(), buffer.data() + count, wanted, &got, nullptr)) {
                head.read_failed = true;
                break;
            }
            if (got == 0) {
                break;
            }
            count += got;
        }
        // A view into the caller's buffer, not a copy: it is good only as long as that buffer is
        // kept and not overwritten.
        head.bytes = std::string_view(buffer.data(), count);
        return head;
    }

    std::unique_ptr<OpenFile> open_plain_file(std::string_view name) const override
    {
        const std::optional<std::wstring> path = below(name);
        if (!path) {
            return nullptr;
        }
        const HANDLE handle = CreateFileW(path->c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        // The handle is held bare because WindowsFile takes it over on success, so this refusal
        // has to close it by hand.
        if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            CloseHandle(handle);
            return nullptr;
        }
        return std::make_unique<WindowsFile>(handle);
    }

private:
    // A NUL byte or text that is not UTF-8 names nothing.
    [[nodiscard]] std::optional<std::wstring> below(std::string_view name) const
    {
        // An empty name would otherwise give the path of this folder itself.
        if (name.empty()) {
            return std::nullopt;
        }
        std::optional<std::wstring> wide = to_wide(name);
        if (!wide) {
            return std::nullopt;
        }
        for (wchar_t& c : *wide) {
            if (c == L'/') {
                c = L'\\';
            }
        }
        if (path_.empty()) {
            return system_path(*wide);
        }
        // Below a path in the "\\?\" form nothing is resolved by the system:
        // "." and ".." are dropped or taken back here.
        std::wstring path = path_;
        std::size_t at = 0;
        // Runs once more when `at` equals the size, so a trailing separator yields one empty part,
        // which is dropped, as are those from doubled separators. substr accepts that position.
        while (at <= wide->size()) {
            std::size_t end = wide->find(L'\\', at);
            if (end == std::wstring::npos) {
                end = wide->size();
            }
            const std::wstring_view part = std::wstring_view(*wide).substr(at, end - at);
            if (part == L"..") {
                const std::size_t cut = path.rfind(L'\\');
                // In "\\?\C:\Audio\Kits" the last separator is at index 12, so ".." leaves
                // "\\?\C:\Audio". The separator right after the drive is at index 6 and is not cut
                // at, since "\\?\C:" alone no longer names the drive's root.
                if (cut != std::wstring::npos && cut > 6) {
                    path.resize(cut);
                }
            } else if (!part.empty() && part != L".") {
                path += L'\\';
                path += part;
            }
            at = end + 1;
        }
        return path;
    }

    std::wstring path_;
    std::vector<FolderIdentity> opened_through_;
};

} // namespace

std::unique_ptr<OpenFolder> windows_working_folder()
{
    // The empty path is what marks the working folder: names given to it go through system_path
    // instead of being appended to a path.
    return std::make_unique<WindowsFolder>(std::wstring(), std::vector<FolderIdentity>());
}

FolderAccess native_folder_access() noexcept
{
    return windows_working_folder;
}

} // namespace vireloup
