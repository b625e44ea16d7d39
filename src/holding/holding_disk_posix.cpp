#include "holding/holding_disk.hpp"

#include "common/text_file.hpp"
#include "common/text_file_parts.hpp"
#include "holding/sha256.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vireloup {

namespace {

using text_file_parts::describe;

std::unexpected<std::string> failure(const std::string& path)
{
    return std::unexpected(describe(errno, path));
}

std::string parent_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string child_of(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A descriptor closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    // Closes now, reporting what close says (a write's late failure).
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

std::expected<void, std::string> sync_folder(const std::string& path)
{
    const Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || (::fsync(folder.get()) != 0 && errno != EINVAL)) {
        return failure(path);
    }
    return {};
}

// The names in a folder, sorted, so that two copies of a tree read alike.
std::expected<std::vector<std::string>, std::string> sorted_names(const std::string& path)
{
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return failure(path);
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
        errno = 0;
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) {
        return std::unexpected(describe(error, path));
    }
    std::ranges::sort(names);
    return names;
}

std::expected<std::string, std::string> link_target(const std::string& path, const struct stat& status)
{
    std::string target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 255)) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        return failure(path);
    }
    if (static_cast<std::size_t>(length) == target.size()) {
        return std::unexpected(path + ": the link changed while it was read");
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::unexpected<std::string> unsupported(const std::string& path)
{
    return std::unexpected(path + ": neither a file, a folder nor a link (a device, a pipe or a socket)");
}

constexpr std::size_t chunk_size = 1 << 16;

// Reads an open file to its end, a chunk at a time, handing each to `take`;
// the first error (the read's, naming `path`, or take's) ends it.
template <typename Take>
std::expected<void, std::string> read_chunks(int fd, const std::string& path, Take take)
{
    std::vector<char> buffer(chunk_size);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failure(path);
        }
        if (got == 0) {
            return {};
        }
        if (auto taken = take(std::string_view(buffer.data(), static_cast<std::size_t>(got))); !taken) {
            return taken;
        }
    }
}

// Walks a tree in sorted order, a folder before its contents, feeding the digest.
class DigestWalk {
public:
    std::expected<void, std::string> add(const std::string& path, const std::string& relative)
    {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            return failure(path);
        }
        const std::string mode = std::to_string(status.st_mode & 07777);
        if (S_ISLNK(status.st_mode)) {
            auto target = link_target(path, status);
            if (!target) {
                return std::unexpected(target.error());
            }
            record('L', relative, mode, *target);
            return {};
        }
        if (S_ISREG(status.st_mode)) {
            return add_file(path, relative, mode);
        }
        if (!S_ISDIR(status.st_mode)) {
            return unsupported(path);
        }
        record('D', relative, mode, {});
        auto names = sorted_names(path);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto added = add(child_of(path, name), relative + "/" + name); !added) {
                return added;
            }
        }
        return {};
    }

    TreeDigest finish() { return {bytes_, hash_.hex_digest()}; }

private:
    void record(char kind, const std::string& relative, const std::string& mode, std::string_view extra)
    {
        // Lengths first, so no two different trees feed the same bytes.
        const std::string head = std::string(1, kind) + std::to_string(relative.size()) + ":" + relative +
                                 mode + ":" + std::to_string(extra.size()) + ":";
        hash_.add(head);
        hash_.add(extra);
    }

    std::expected<void, std::string> add_file(const std::string& path, const std::string& relative,
                                              const std::string& mode)
    {
        const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
            return failure(path);
        }
        if (!S_ISREG(status.st_mode)) {
            return unsupported(path);
        }
        record('F', relative, mode, std::to_string(status.st_size));
        std::uint64_t total = 0;
        auto read =
            read_chunks(file.get(), path, [&](std::string_view chunk) -> std::expected<void, std::string> {
                hash_.add(chunk);
                total += chunk.size();
                return {};
            });
        if (!read) {
            return read;
        }
        if (total != static_cast<std::uint64_t>(status.st_size)) {
            return std::unexpected(path + ": the file changed size while it was read");
        }
        bytes_ += total;
        return {};
    }

    Sha256 hash_;
    std::uint64_t bytes_ = 0;
};

std::array<timespec, 2> times_of(const struct stat& status)
{
#if defined(__APPLE__)
    return {status.st_atimespec, status.st_mtimespec};
#else
    return {status.st_atim, status.st_mtim};
#endif
}

std::expected<void, std::string> copy_file(const std::string& from, const std::string& to)
{
    const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0) {
        return failure(from);
    }
    if (!S_ISREG(status.st_mode)) {
        return unsupported(from);
    }
    Descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (target.get() < 0) {
        return failure(to);
    }
    const auto write_call = [](int fd, const char* data, std::size_t size) {
        return static_cast<long>(::write(fd, data, size));
    };
    auto copied =
        read_chunks(source.get(), from, [&](std::string_view chunk) -> std::expected<void, std::string> {
            if (const int error = text_file_parts::write_all(target.get(), chunk, write_call); error != 0) {
                return std::unexpected(describe(error, to));
            }
            return {};
        });
    if (!copied) {
        return copied;
    }
    // An owner is kept where the process may give it; the mode after the
    // owner, which may clear set-user bits.
    (void)::fchown(target.get(), status.st_uid, status.st_gid);
    const auto times = times_of(status);
    if (::fchmod(target.get(), status.st_mode & 07777) != 0 || ::futimens(target.get(), times.data()) != 0 ||
        target.close() != 0) {
        return failure(to);
    }
    return {};
}

std::expected<void, std::string> copy_entry(const std::string& from, const std::string& to)
{
    struct stat status {};
    if (::lstat(from.c_str(), &status) != 0) {
        return failure(from);
    }
    const auto times = times_of(status);
    if (S_ISREG(status.st_mode)) {
        return copy_file(from, to);
    }
    if (S_ISLNK(status.st_mode)) {
        auto target = link_target(from, status);
        if (!target) {
            return std::unexpected(target.error());
        }
        if (::symlink(target->c_str(), to.c_str()) != 0) {
            return failure(to);
        }
        (void)::lchown(to.c_str(), status.st_uid, status.st_gid);
        if (::utimensat(AT_FDCWD, to.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0 &&
            errno != EOPNOTSUPP) {
            return failure(to);
        }
        return {};
    }
    if (!S_ISDIR(status.st_mode)) {
        return unsupported(from);
    }
    // Made open to its owner, filled, then given its own mode and times last.
    if (::mkdir(to.c_str(), 0700) != 0) {
        return failure(to);
    }
    auto names = sorted_names(from);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::string& name : *names) {
        if (auto copied = copy_entry(child_of(from, name), child_of(to, name)); !copied) {
            return copied;
        }
    }
    (void)::lchown(to.c_str(), status.st_uid, status.st_gid);
    if (::chmod(to.c_str(), status.st_mode & 07777) != 0 ||
        ::utimensat(AT_FDCWD, to.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0) {
        return failure(to);
    }
    return {};
}

std::expected<void, std::string> flush_entry(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return failure(path);
    }
    if (S_ISLNK(status.st_mode)) {
        return {}; // a link's target text is flushed with its folder
    }
    if (S_ISDIR(status.st_mode)) {
        auto names = sorted_names(path);
        if (!names) {
            return std::unexpected(names.error());
        }
        for (const std::string& name : *names) {
            if (auto flushed = flush_entry(child_of(path, name)); !flushed) {
                return flushed;
            }
        }
        return sync_folder(path);
    }
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0 || (::fsync(file.get()) != 0 && errno != EINVAL)) {
        return failure(path);
    }
    return {};
}

std::expected<void, std::string> remove_entry(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? std::expected<void, std::string>{} : failure(path);
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return failure(path);
        }
        return {};
    }
    // A read-only folder of the entry's own is opened up to be emptied.
    if ((status.st_mode & S_IRWXU) != S_IRWXU) {
        (void)::chmod(path.c_str(), (status.st_mode & 07777) | S_IRWXU);
    }
    auto names = sorted_names(path);
    if (!names) {
        return std::unexpected(names.error());
    }
    for (const std::string& name : *names) {
        if (auto removed = remove_entry(child_of(path, name)); !removed) {
            return removed;
        }
    }
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
        return failure(path);
    }
    return {};
}

class SystemDisk final : public HoldingDisk {
public:
    [[nodiscard]] bool exists(const std::string& path) const override
    {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    }

    std::expected<bool, std::string> same_file_system(const std::string& path,
                                                      const std::string& folder) override
    {
        // The entry's folder decides: a link or a mount point is moved as
        // the name it is in its folder.
        struct stat from {};
        struct stat to {};
        const std::string from_folder = parent_of(path);
        if (::stat(from_folder.c_str(), &from) != 0) {
            return failure(from_folder);
        }
        if (::stat(folder.c_str(), &to) != 0) {
            return failure(folder);
        }
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0) {
            return failure(path);
        }
        return from.st_dev == to.st_dev && entry.st_dev == to.st_dev;
    }

    std::expected<void, std::string> check_removable(const std::string& path) override
    {
        const std::string folder = parent_of(path);
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return failure(folder);
        }
        return {};
    }

    std::expected<void, std::string> make_folders(const std::string& path) override
    {
        if (path.empty() || path == "/" || exists(path)) {
            return {};
        }
        const std::string parent = parent_of(path);
        if (auto made = make_folders(parent); !made) {
            return made;
        }
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            return failure(path);
        }
        return sync_folder(parent);
    }

    std::expected<void, std::string> rename(const std::string& from, const std::string& to) override
    {
#if defined(__linux__)
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno != EINVAL && errno != ENOSYS) {
                return std::unexpected(describe(errno, from + " -> " + to));
            }
#else
        {
#endif
            // A file system without the no-replace rename: look first.
            if (exists(to)) {
                return std::unexpected(describe(EEXIST, to));
            }
            if (::rename(from.c_str(), to.c_str()) != 0) {
                return std::unexpected(describe(errno, from + " -> " + to));
            }
        }
        if (auto synced = sync_folder(parent_of(to)); !synced) {
            return synced;
        }
        return sync_folder(parent_of(from));
    }

    std::expected<void, std::string> copy_tree(const std::string& from, const std::string& to) override
    {
        return copy_entry(from, to);
    }

    std::expected<TreeDigest, std::string> digest(const std::string& path) override
    {
        DigestWalk walk;
        if (auto added = walk.add(path, ""); !added) {
            return std::unexpected(added.error());
        }
        return walk.finish();
    }

    std::expected<void, std::string> flush_tree(const std::string& path) override
    {
        if (auto flushed = flush_entry(path); !flushed) {
            return flushed;
        }
        return sync_folder(parent_of(path));
    }

    std::expected<void, std::string> remove_tree(const std::string& path) override
    {
        if (auto removed = remove_entry(path); !removed) {
            return removed;
        }
        return sync_folder(parent_of(path));
    }

    void prune_empty_folders(const std::string& folder, const std::string& top) override
    {
        std::string path = folder;
        while (path.size() > top.size() && path.starts_with(top) && path[top.size()] == '/' &&
               ::rmdir(path.c_str()) == 0) {
            (void)sync_folder(parent_of(path));
            path = parent_of(path);
        }
    }

    std::expected<std::string, std::string> read_journal(const std::string& path,
                                                         std::uint64_t limit) override
    {
        const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (file.get() < 0) {
            return errno == ENOENT ? std::expected<std::string, std::string>{std::string()} : failure(path);
        }
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) {
            return failure(path);
        }
        if (!S_ISREG(status.st_mode)) {
            return std::unexpected(path + ": the journal is not a file");
        }
        if (static_cast<std::uint64_t>(status.st_size) > limit) {
            return std::unexpected(path + ": the journal is larger than any this program writes");
        }
        std::string text;
        auto read =
            read_chunks(file.get(), path, [&](std::string_view chunk) -> std::expected<void, std::string> {
                text += chunk;
                if (text.size() > limit) {
                    return std::unexpected(path + ": the journal is larger than any this program writes");
                }
                return {};
            });
        if (!read) {
            return std::unexpected(read.error());
        }
        return text;
    }

    std::expected<void, std::string> write_journal(const std::string& path, const std::string& text) override
    {
        if (auto written = write_text_file(path, text, LineEnding::Lf); !written) {
            return written;
        }
        return sync_folder(parent_of(path));
    }

    std::expected<std::shared_ptr<void>, std::string> lock_folder(const std::string& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return failure(folder);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return std::unexpected(folder + ": another program is using this holding folder");
            }
            return std::unexpected(describe(error, folder));
        }
        return std::shared_ptr<void>(new int(fd), [](void* held) {
            auto* descriptor = static_cast<int*>(held);
            ::close(*descriptor);
            delete descriptor;
        });
    }
};

} // namespace

std::unique_ptr<HoldingDisk> system_holding_disk()
{
    return std::make_unique<SystemDisk>();
}

} // namespace vireloup
