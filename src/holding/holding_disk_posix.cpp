#include "holding/holding_disk.hpp"

#include "common/text_file_parts.hpp"
#include "holding/posix_tree.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vireloup {

namespace {

using posix_tree::child_of;
using posix_tree::parent_of;
using posix_tree::sync_folder;
using text_file_parts::describe;

std::unexpected<std::string> failure(const std::string& path)
{
    return std::unexpected(describe(errno, path));
}

using posix_tree::Descriptor;

EntryIdentity identity_of(const struct stat& status)
{
    EntryIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::uint64_t>(status.st_size);
#if defined(__APPLE__)
    const timespec modified = status.st_mtimespec;
#else
    const timespec modified = status.st_mtim;
#endif
    // Saturated far beyond any real time (year 2262), as a crafted time may be.
    std::int64_t nanoseconds = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(modified.tv_sec), std::int64_t{1'000'000'000},
                               &nanoseconds) ||
        __builtin_add_overflow(nanoseconds, static_cast<std::int64_t>(modified.tv_nsec), &nanoseconds)) {
        nanoseconds = modified.tv_sec < 0 ? std::numeric_limits<std::int64_t>::min()
                                          : std::numeric_limits<std::int64_t>::max();
    }
    identity.modified_ns = nanoseconds;
    identity.kind = S_ISREG(status.st_mode)   ? EntryIdentity::Kind::file
                    : S_ISDIR(status.st_mode) ? EntryIdentity::Kind::folder
                    : S_ISLNK(status.st_mode) ? EntryIdentity::Kind::link
                                              : EntryIdentity::Kind::other;
    return identity;
}

// The mount points the system lists (Linux: /proc/self/mountinfo), their
// escapes (\040 for a space...) undone; empty where there is no such list.
std::vector<std::string> mount_points()
{
    std::vector<std::string> points;
    std::ifstream list("/proc/self/mountinfo");
    std::string line;
    std::size_t lines = 0;
    while (std::getline(list, line) && ++lines < 100'000) {
        std::size_t start = 0;
        for (int field = 0; field < 4 && start != std::string::npos; ++field) {
            start = line.find(' ', start);
            start = start == std::string::npos ? start : start + 1;
        }
        if (start == std::string::npos) {
            continue;
        }
        const std::string escaped = line.substr(start, line.find(' ', start) - start);
        std::string point;
        for (std::size_t i = 0; i < escaped.size(); ++i) {
            if (escaped[i] == '\\' && i + 3 < escaped.size()) {
                const std::string digits = escaped.substr(i + 1, 3);
                if (std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '7'; })) {
                    point += static_cast<char>(std::stoi(digits, nullptr, 8));
                    i += 3;
                    continue;
                }
            }
            point += escaped[i];
        }
        points.push_back(std::move(point));
    }
    return points;
}

bool below(const std::string& inner, const std::string& outer)
{
    return inner.size() > outer.size() && inner.starts_with(outer) &&
           (outer == "/" || inner[outer.size()] == '/');
}

class SystemDisk final : public HoldingDisk {
public:
    [[nodiscard]] bool exists(const std::string& path) const override
    {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    }

    std::expected<std::optional<EntryIdentity>, std::string> identity(const std::string& path) override
    {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                return std::optional<EntryIdentity>();
            }
            return failure(path);
        }
        return identity_of(status);
    }

    std::expected<bool, std::string> same_file_system(const std::string& path,
                                                      const std::string& folder) override
    {
        // The entry's folder decides: a link is moved as the name it is in its folder.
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

    std::expected<void, std::string> check_removable(const std::string& path, bool whole_tree) override
    {
        const std::string folder = parent_of(path);
        struct stat entry {};
        struct stat parent {};
        if (::lstat(path.c_str(), &entry) != 0) {
            return failure(path);
        }
        if (::stat(folder.c_str(), &parent) != 0) {
            return failure(folder);
        }
        if (entry.st_dev != parent.st_dev) {
            return std::unexpected(path + ": a mount point: what is mounted there is not part of the entry");
        }
        if (S_ISDIR(entry.st_mode)) {
            for (const std::string& point : mount_points()) {
                if (below(point, path)) {
                    return std::unexpected(point +
                                           ": a mount point inside the entry: what is mounted there is "
                                           "not part of it");
                }
            }
        }
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            return failure(folder);
        }
        const uid_t self = ::geteuid();
        if ((parent.st_mode & S_ISVTX) != 0 && self != 0 && self != parent.st_uid && self != entry.st_uid) {
            return std::unexpected(path + ": in a folder where only owners may remove (" + folder +
                                   "), and neither it nor the folder is yours");
        }
        if (whole_tree && S_ISDIR(entry.st_mode)) {
            if (auto mounts = posix_tree::check_no_mounts(path); !mounts) {
                return mounts;
            }
            return posix_tree::check_emptiable(path);
        }
        return {};
    }

    std::expected<void, std::string> check_keepable(const std::string& path,
                                                    const std::string& folder) override
    {
        auto uses = posix_tree::attribute_uses(path);
        if (!uses) {
            return std::unexpected(uses.error());
        }
        if (uses->empty()) {
            return {};
        }
        // Tried on a file and a folder of the destination's own.
        const std::string probe = child_of(folder, ".vireloup-probe-" + std::to_string(::getpid()));
        const std::string probe_folder = probe + "-folder";
        (void)::unlink(probe.c_str());
        (void)::rmdir(probe_folder.c_str());
        const Descriptor made(
            ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (made.get() < 0) {
            return failure(probe);
        }
        const bool folder_made = ::mkdir(probe_folder.c_str(), 0700) == 0;
        std::string lost;
        for (const posix_tree::AttributeUse& use : *uses) {
            const std::string& target = use.on_folder && folder_made ? probe_folder : probe;
            if (::lsetxattr(target.c_str(), use.attribute.name.c_str(), use.attribute.value.data(),
                            use.attribute.value.size(), 0) != 0) {
                const int error = errno;
                lost += (lost.empty() ? "" : "; ") + use.attribute.name + " (of " + use.path + ": " +
                        describe(error, folder).substr(folder.size() + 2) + ")";
            }
        }
        (void)::unlink(probe.c_str());
        (void)::rmdir(probe_folder.c_str());
        if (!lost.empty()) {
            return std::unexpected("the copy in " + folder + " would lose extended attributes: " + lost);
        }
        return {};
    }

    std::expected<void, std::string> check_beneath(const std::string& folder,
                                                   const std::string& path) override
    {
        if (!below(path, folder)) {
            return std::unexpected(path + ": not inside " + folder);
        }
        std::size_t at = folder == "/" ? 1 : folder.size() + 1;
        for (;;) {
            const std::size_t slash = path.find('/', at);
            if (slash == std::string::npos) {
                return {};
            }
            const std::string step = path.substr(0, slash);
            struct stat status {};
            if (::lstat(step.c_str(), &status) != 0) {
                if (errno == ENOENT) {
                    return {};
                }
                return failure(step);
            }
            if (!S_ISDIR(status.st_mode)) {
                return std::unexpected(step + ": not a folder (" +
                                       (S_ISLNK(status.st_mode) ? "a link" : "another kind of entry") +
                                       ") on the way to " + path);
            }
            at = slash + 1;
        }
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
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return {};
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return std::unexpected(describe(errno, from + " -> " + to));
        }
#endif
        // A file system without the no-replace rename: look first.
        if (exists(to)) {
            return std::unexpected(describe(EEXIST, to));
        }
        if (::rename(from.c_str(), to.c_str()) != 0) {
            return std::unexpected(describe(errno, from + " -> " + to));
        }
        return {};
    }

    std::expected<CopiedTree, std::string> copy_tree(const std::string& from, const std::string& to) override
    {
        return posix_tree::copy(from, to);
    }

    std::expected<TreeDigest, std::string> digest(const std::string& path) override
    {
        return posix_tree::digest(path);
    }

    std::expected<std::string, std::string> stamp(const std::string& path) override
    {
        return posix_tree::stamp(path);
    }

    std::expected<std::uint64_t, std::string> size_of(const std::string& path) override
    {
        return posix_tree::size_of(path);
    }

    std::expected<void, std::string> flush_tree(const std::string& path) override
    {
        return posix_tree::flush(path);
    }

    std::expected<void, std::string> flush_folder(const std::string& folder) override
    {
        return sync_folder(folder);
    }

    std::expected<void, std::string> remove_tree(const std::string& path) override
    {
        return posix_tree::remove(path);
    }

    std::expected<void, std::string> fill_missing(const std::string& from, const std::string& to) override
    {
        return posix_tree::fill_missing(from, to);
    }

    void prune_empty_folders(const std::string& folder, const std::string& top) override
    {
        std::string path = folder;
        while (below(path, top) && ::rmdir(path.c_str()) == 0) {
            (void)sync_folder(parent_of(path));
            path = parent_of(path);
        }
    }

    std::expected<std::optional<std::string>, std::string> read_journal(const std::string& path,
                                                                        std::uint64_t limit) override
    {
        const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (file.get() < 0) {
            if (errno == ENOENT) {
                return std::optional<std::string>();
            }
            if (errno == ELOOP) {
                return std::unexpected(path + ": the journal is a link, not a file");
            }
            return failure(path);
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
        std::string text(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t read = ::read(file.get(), text.data() + got, text.size() - got);
            if (read < 0 && errno == EINTR) {
                continue;
            }
            if (read < 0) {
                return failure(path);
            }
            if (read == 0) {
                break;
            }
            got += static_cast<std::size_t>(read);
        }
        text.resize(got);
        return std::optional<std::string>(std::move(text));
    }

    std::expected<void, std::string> write_journal(const std::string& path, const std::string& text) override
    {
        const std::string temporary = path + ".new";
        if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
            return failure(temporary);
        }
        Descriptor file(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.get() < 0) {
            return failure(temporary);
        }
        const auto write_call = [](int into, const char* data, std::size_t size) {
            return static_cast<long>(::write(into, data, size));
        };
        if (const int error = text_file_parts::write_all(file.get(), text, write_call); error != 0) {
            ::unlink(temporary.c_str());
            return std::unexpected(describe(error, temporary));
        }
        if (::fsync(file.get()) != 0 || file.close() != 0) {
            const auto failed = failure(temporary);
            ::unlink(temporary.c_str());
            return failed;
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const auto failed = failure(path);
            ::unlink(temporary.c_str());
            return failed;
        }
        return sync_folder(parent_of(path));
    }

    std::expected<void, std::string> append_journal(const std::string& path, const std::string& text) override
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        const bool made = fd >= 0;
        if (fd < 0 && errno == EEXIST) {
            // Never waits on a FIFO put in its place: the check below refuses it.
            fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        Descriptor file(fd);
        if (file.get() < 0) {
            return errno == ELOOP ? std::unexpected(path + ": the journal is a link, not a file")
                                  : failure(path);
        }
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) {
            return failure(path);
        }
        if (!S_ISREG(status.st_mode) || status.st_nlink != 1) {
            return std::unexpected(path + ": the journal is not a file of one name");
        }
        const auto write_call = [](int into, const char* data, std::size_t size) {
            return static_cast<long>(::write(into, data, size));
        };
        if (const int error = text_file_parts::write_all(file.get(), text, write_call); error != 0) {
            return std::unexpected(describe(error, path));
        }
        if (::fdatasync(file.get()) != 0 || file.close() != 0) {
            return failure(path);
        }
        return made ? sync_folder(parent_of(path)) : std::expected<void, std::string>{};
    }

    std::expected<void, std::string> remove_journal(const std::string& path) override
    {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return failure(path);
        }
        return sync_folder(parent_of(path));
    }

    void remove_journal_leftovers(const std::string& folder) override
    {
        const auto names = posix_tree::sorted_names(folder);
        if (!names) {
            return;
        }
        for (const std::string& name : *names) {
            // This version's temporaries, "vireloup-holding.json.new"; the
            // first version's, ".vireloup-NUMBER.tmp".
            const bool ours = name.starts_with("vireloup-holding.") && name.ends_with(".new");
            const bool earlier = name.starts_with(".vireloup-") && name.ends_with(".tmp") &&
                                 name.size() > 14 &&
                                 std::ranges::all_of(name.substr(10, name.size() - 14),
                                                     [](char c) { return c >= '0' && c <= '9'; });
            const bool probe = name.starts_with(".vireloup-probe-");
            struct stat status {};
            const std::string path = child_of(folder, name);
            if ((ours || earlier || probe) && ::lstat(path.c_str(), &status) == 0) {
                if (S_ISREG(status.st_mode)) {
                    (void)::unlink(path.c_str());
                } else if (probe && S_ISDIR(status.st_mode)) {
                    (void)::rmdir(path.c_str());
                }
            }
        }
    }

    std::expected<std::shared_ptr<void>, std::string> lock_folder(const std::string& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return failure(folder);
        }
        return locked(fd, folder, folder + ": another program is using this holding folder");
    }

    std::expected<std::shared_ptr<void>, std::string> lock_entry(const std::string& path) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            // A link, or a file this process may not read: moved without the
            // lock, as the first version moved everything.
            return std::shared_ptr<void>();
        }
        return locked(fd, path, path + ": another program is moving it (into another holding folder?)");
    }

private:
    static std::expected<std::shared_ptr<void>, std::string> locked(int fd, const std::string& path,
                                                                    const std::string& busy)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return std::unexpected(busy);
            }
            return std::unexpected(describe(error, path));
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
