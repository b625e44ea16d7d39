#include "common/folder_access.hpp"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vireloup {

namespace {

// Opening a folder only to resolve names below it: with O_PATH a folder that
// may be searched but not listed still serves.
#if defined(O_PATH)
constexpr int search_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int search_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

constexpr std::size_t path_limit = PATH_MAX;

// A descriptor closed on every way out.
class OwnedFd {
public:
    explicit OwnedFd(int fd = -1) noexcept : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~OwnedFd() { reset(); }
    void reset(int fd = -1) noexcept
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// A name made ready for a system call: a NUL-terminated text below `at`, with
// `at` moved down through the leading part of a name too long for one call.
struct ResolvedName {
    int at;
    std::string text;
    OwnedFd holder; // keeps `at` open when the name was split
    bool ok = false;
};

ResolvedName resolve(int at, std::string_view name)
{
    ResolvedName out{at, {}, OwnedFd{}, false};
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return out;
    }
    // A whole path longer than the system takes is opened piece by piece,
    // each piece ending at a separator, so that the kernel resolves every
    // component (links, "..") as it would have in one call.
    while (name.size() >= path_limit) {
        const std::size_t cut = name.rfind('/', path_limit - 1);
        if (cut == std::string_view::npos) {
            return out; // one component longer than any name can be
        }
        const std::string piece(name.substr(0, cut == 0 ? 1 : cut));
        const int fd = ::openat(out.at, piece.c_str(), search_flags);
        if (fd < 0) {
            return out;
        }
        out.holder.reset(fd);
        out.at = fd;
        name.remove_prefix(cut + 1);
        while (name.starts_with('/')) {
            name.remove_prefix(1);
        }
    }
    out.text = name.empty() ? std::string(".") : std::string(name);
    out.ok = true;
    return out;
}

} // namespace

PathAt::PathAt(std::string_view path)
{
    errno = 0;
    ResolvedName resolved = resolve(AT_FDCWD, path);
    if (!resolved.ok) {
        if (path.empty()) {
            error_ = ENOENT;
        } else if (path.find('\0') != std::string_view::npos) {
            error_ = EINVAL;
        } else {
            error_ = errno != 0 ? errno : ENAMETOOLONG; // one component longer than any name
        }
        at_ = AT_FDCWD;
        return;
    }
    at_ = resolved.at;
    held_ = resolved.holder.release();
    name_ = std::move(resolved.text);
}

PathAt::~PathAt()
{
    if (held_ >= 0) {
        ::close(held_);
    }
}

namespace {

EntryType type_of_mode(mode_t mode)
{
    if (S_ISREG(mode)) {
        return EntryType::file;
    }
    if (S_ISDIR(mode)) {
        return EntryType::folder;
    }
    if (S_ISLNK(mode)) {
        return EntryType::link;
    }
    return EntryType::other;
}

EntryType listed_type(DIR* dir, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_REG:
        return EntryType::file;
    case DT_DIR:
        return EntryType::folder;
    case DT_LNK:
        return EntryType::link;
    case DT_UNKNOWN:
        break;
    default:
        return EntryType::other;
    }
    // Some file systems leave the type out of the listing.
    struct stat status {};
    if (::fstatat(::dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryType::other;
    }
    return type_of_mode(status.st_mode);
}

class PosixFile final : public OpenFile {
public:
    explicit PosixFile(OwnedFd fd) noexcept : fd_(std::move(fd)) {}

    std::size_t read_at(std::uint64_t offset, std::span<char> buffer) override
    {
        std::size_t count = 0;
        while (count < buffer.size()) {
            const ssize_t got = ::pread(fd_.get(), buffer.data() + count, buffer.size() - count,
                                        static_cast<off_t>(offset + count));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            count += static_cast<std::size_t>(got);
        }
        return count;
    }

private:
    OwnedFd fd_;
};

class PosixFolder final : public OpenFolder {
public:
    // `fd` is owned, except AT_FDCWD.
    explicit PosixFolder(int fd) noexcept : fd_(fd) {}
    ~PosixFolder() override
    {
        if (dir_ != nullptr) {
            ::closedir(dir_); // closes fd_ too
        } else if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    bool list(const EntryVisitor& visit) override
    {
        if (dir_ == nullptr) {
            const int fd = fd_ >= 0 ? fd_ : ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                return false;
            }
            dir_ = ::fdopendir(fd);
            if (dir_ == nullptr) {
                if (fd != fd_) {
                    ::close(fd);
                }
                return false;
            }
            fd_ = fd;
        } else {
            ::rewinddir(dir_);
        }
        while (const dirent* entry = ::readdir(dir_)) {
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            if (!visit(name, listed_type(dir_, *entry))) {
                break;
            }
        }
        return true;
    }

    std::unique_ptr<OpenFolder> open_folder(std::string_view name, bool follow_link) const override
    {
        const ResolvedName resolved = resolve(fd_, name);
        if (!resolved.ok) {
            return nullptr;
        }
        // O_NOFOLLOW: a sub-folder replaced by a link since its parent was
        // listed is not entered.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | (follow_link ? 0 : O_NOFOLLOW);
        const int fd = ::openat(resolved.at, resolved.text.c_str(), flags);
        if (fd < 0) {
            return nullptr;
        }
        return std::make_unique<PosixFolder>(fd);
    }

    std::optional<EntryStatus> status(std::string_view name, bool follow_link) const override
    {
        const ResolvedName resolved = resolve(fd_, name);
        struct stat status {};
        if (!resolved.ok ||
            ::fstatat(resolved.at, resolved.text.c_str(), &status, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) !=
                0 ||
            status.st_size < 0) {
            return std::nullopt;
        }
        return EntryStatus{type_of_mode(status.st_mode), static_cast<std::uint64_t>(status.st_size)};
    }

    HeadRead read_head(std::string_view name, std::span<char> buffer) const override
    {
        const ResolvedName resolved = resolve(fd_, name);
        if (!resolved.ok) {
            return {};
        }
        // O_NONBLOCK: opening a FIFO without a writer, or reading one, must
        // not wait; on regular files and folders it changes nothing.
        const OwnedFd file(
            ::openat(resolved.at, resolved.text.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0) {
            return {};
        }
        HeadRead head{.opened = true, .bytes = {}, .read_failed = false};
        std::size_t count = 0;
        while (count < buffer.size()) {
            const ssize_t got = ::read(file.get(), buffer.data() + count, buffer.size() - count);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                head.read_failed = true;
                break;
            }
            if (got == 0) {
                break;
            }
            count += static_cast<std::size_t>(got);
        }
        head.bytes = std::string_view(buffer.data(), count);
        return head;
    }

    std::unique_ptr<OpenFile> open_plain_file(std::string_view name) const override
    {
        const ResolvedName resolved = resolve(fd_, name);
        if (!resolved.ok) {
            return nullptr;
        }
        // O_NONBLOCK: a FIFO without a writer must not hold anything up; it
        // is refused right after, with devices, by the plain-file check.
        OwnedFd file(
            ::openat(resolved.at, resolved.text.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return nullptr;
        }
        return std::make_unique<PosixFile>(std::move(file));
    }

private:
    int fd_;
    DIR* dir_ = nullptr;
};

} // namespace

std::unique_ptr<OpenFolder> posix_working_folder()
{
    return std::make_unique<PosixFolder>(AT_FDCWD);
}

FolderAccess native_folder_access() noexcept
{
    return posix_working_folder;
}

} // namespace vireloup
