#include "common/text_file.hpp"

#include "common/descriptor_name.hpp"
#include "common/text_file_parts.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vireloup {

namespace {

using text_file_parts::describe;
using text_file_parts::outcome;
using text_file_parts::with_line_endings;
using text_file_parts::write_all;

std::string parent_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

long system_write(int fd, const char* data, std::size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

// Writes and flushes to the disk; a device or a pipe has nothing to flush.
int write_and_sync(int fd, std::string_view bytes, const WriteCall& write_call)
{
    int error = write_all(fd, bytes, write_call);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
    }
    return error;
}

// Writes, flushes and closes; the descriptor is closed whatever happens.
int finish_file(int fd, std::string_view bytes, const WriteCall& write_call)
{
    int error = write_and_sync(fd, bytes, write_call);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// An open folder, closed at the end of its scope.
class Folder {
public:
    explicit Folder(int fd) : fd_(fd) {}
    ~Folder()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

// Creates a new, empty file in the folder with a name nobody else uses.
std::expected<std::pair<int, std::string>, int> create_temporary_in(const Folder& folder)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // A short name of its own: the target's name may already be as long as names can be.
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string candidate = ".vireloup-" + std::to_string(random() % 1000000000U) + ".tmp";
        const int fd = ::openat(folder.fd(), candidate.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return std::pair{fd, std::move(candidate)};
        }
        if (errno != EEXIST) {
            return std::unexpected(errno);
        }
    }
    return std::unexpected(EEXIST);
}

// Gives the new file the owner, group and permissions of the one it is to
// replace; false when the writer has not the right to.
bool carries_attributes(int fd, const struct stat& existing)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        return false;
    }
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        return false;
    }
    // After the owner: changing the owner clears the set-id bits.
    if (::fchmod(fd, existing.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0) {
        return false;
    }
    return made.st_uid == existing.st_uid && made.st_gid == existing.st_gid &&
           (made.st_mode & 07777) == (existing.st_mode & 07777);
}

// Replaces the file that `existing` describes by a new one renamed over it,
// so that it is either wholly replaced or left as it was. Nothing when it
// cannot be replaced that way and keep everything else: it has other names
// (hard links), the path does not name it directly (a symbolic link, a
// /proc link), or the new file could not carry its owner, group and
// permissions or be made or renamed in its folder.
std::optional<int> replace_file(const std::string& path, const struct stat& existing, std::string_view bytes,
                                const WriteCall& write_call)
{
    if (existing.st_nlink != 1) {
        return std::nullopt;
    }
    const Folder folder(::open(parent_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string name = name_of(path);
    struct stat entry {};
    if (folder.fd() < 0 || ::fstatat(folder.fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(entry, existing)) {
        return std::nullopt;
    }
    auto temporary = create_temporary_in(folder);
    if (!temporary) {
        return std::nullopt;
    }
    const auto& [fd, temporary_name] = *temporary;
    if (!carries_attributes(fd, existing)) {
        ::close(fd);
        ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
        return std::nullopt;
    }
    int error = finish_file(fd, bytes, write_call);
    if (error == 0 && ::renameat(folder.fd(), temporary_name.c_str(), folder.fd(), name.c_str()) == 0) {
        return 0;
    }
    const bool not_replaceable = error == 0 && (errno == EPERM || errno == EACCES || errno == EBUSY);
    if (error == 0) {
        error = errno;
    }
    ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
    if (not_replaceable) {
        // The file may not be replaced (a file mounted on its own) but may still be written.
        return std::nullopt;
    }
    return error;
}

// The contents of the file that `existing` describes, when it can be read.
std::optional<std::string> earlier_contents(const std::string& path, const struct stat& existing)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat opened {};
    std::optional<std::string> contents;
    if (::fstat(fd, &opened) == 0 && same_file(opened, existing)) {
        contents.emplace();
        contents->reserve(static_cast<std::size_t>(existing.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t length = ::read(fd, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR) {
                continue;
            }
            if (length < 0) {
                contents.reset();
            }
            if (length <= 0) {
                break;
            }
            contents->append(buffer, static_cast<std::size_t>(length));
        }
    }
    ::close(fd);
    return contents;
}

// Empties the open file and writes it. Its earlier contents, when they can be
// read, are kept to be put back after a failure; a file that may be written
// but not read is written all the same, as the shell would.
int write_in_place(const std::string& path, int fd, const struct stat& existing, std::string_view bytes,
                   const WriteCall& write_call)
{
    const auto earlier = earlier_contents(path, existing);
    int error = ::ftruncate(fd, 0) == 0 ? write_and_sync(fd, bytes, write_call) : errno;
    if (error != 0 && earlier && ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
        write_and_sync(fd, *earlier, system_write);
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// Writes the file that the kernel opened at `path`.
int write_opened(const std::string& path, int fd, std::string_view bytes, const WriteCall& write_call)
{
    struct stat existing {};
    if (::fstat(fd, &existing) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be replaced; it takes the text directly.
        return finish_file(fd, bytes, write_call);
    }
    if (const auto replaced = replace_file(path, existing, bytes, write_call)) {
        ::close(fd);
        return *replaced;
    }
    return write_in_place(path, fd, existing, bytes, write_call);
}

// Gives the finished temporary file the name `name` in the folder, unless a
// file of that name appeared meanwhile. False when the folder's file system
// offers no way to do that without replacing (the temporary file is then
// still there).
bool publish_without_replacing(const Folder& folder, const std::string& temporary, const std::string& name,
                               int& error)
{
    if (::renameat2(folder.fd(), temporary.c_str(), folder.fd(), name.c_str(), RENAME_NOREPLACE) == 0) {
        error = 0;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return true;
    }
    // No RENAME_NOREPLACE here: a second name, then the temporary one dropped.
    if (::linkat(folder.fd(), temporary.c_str(), folder.fd(), name.c_str(), 0) == 0) {
        ::unlinkat(folder.fd(), temporary.c_str(), 0);
        error = 0;
        return true;
    }
    if (errno == EEXIST) {
        error = EEXIST;
        return true;
    }
    return false;
}

// Creates the file at `path` from a finished temporary file beside it, so
// that the name never shows a part-written file; nothing when no temporary
// file can be made or named there.
std::optional<int> create_whole(const std::string& path, std::string_view bytes, const WriteCall& write_call)
{
    const Folder folder(::open(parent_of(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0) {
        return std::nullopt;
    }
    auto temporary = create_temporary_in(folder);
    if (!temporary) {
        return std::nullopt;
    }
    const auto& [fd, temporary_name] = *temporary;
    const int error = finish_file(fd, bytes, write_call);
    if (error != 0) {
        ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
        return error;
    }
    int publish_error = 0;
    if (publish_without_replacing(folder, temporary_name, name_of(path), publish_error) &&
        publish_error == 0) {
        return 0;
    }
    ::unlinkat(folder.fd(), temporary_name.c_str(), 0);
    if (publish_error != 0 && publish_error != EEXIST) {
        return publish_error;
    }
    return std::nullopt;
}

// Creates the file at `path`; a failed write leaves no file behind.
int write_new(const std::string& path, std::string_view bytes, const WriteCall& write_call)
{
    if (const auto created = create_whole(path, bytes, write_call)) {
        return *created;
    }
    // The name was taken meanwhile, or the folder's file system cannot name
    // a finished file: the file is made and written where it stands.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // A symbolic link to a file that does not exist yet (the kernel
        // follows it and creates the file), or a file made meanwhile.
        const int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
        return opened < 0 ? errno : write_opened(path, opened, bytes, write_call);
    }
    if (fd < 0) {
        return errno;
    }
    struct stat created {};
    const bool known = ::fstat(fd, &created) == 0;
    const int error = finish_file(fd, bytes, write_call);
    struct stat entry {};
    if (error != 0 && known && ::lstat(path.c_str(), &entry) == 0 && same_file(entry, created)) {
        ::unlink(path.c_str());
    }
    return error;
}

} // namespace

std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending)
{
    return write_text_file(path, text, line_ending, system_write);
}

std::expected<void, std::string> write_text_file(const std::string& path, std::string_view text,
                                                 LineEnding line_ending, const WriteCall& write_call)
{
    if (path.empty()) {
        return std::unexpected(describe(ENOENT, path));
    }
    const std::string bytes = with_line_endings(text, line_ending);

    if (const auto descriptor = descriptor_named_by(path, static_cast<long>(::getpid()))) {
        // Written where the descriptor stands, in its own mode; it stays open.
        return outcome(write_all(*descriptor, bytes, write_call), path);
    }
    // The kernel resolves the path, links included, under its own rules, and
    // checks that the file may be written; only then is anything done.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        return outcome(write_opened(path, fd, bytes, write_call), path);
    }
    if (errno != ENOENT) {
        return std::unexpected(describe(errno, path));
    }
    return outcome(write_new(path, bytes, write_call), path);
}

std::expected<std::string, std::string> read_whole_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(describe(errno, path));
    }
    std::string contents;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        contents.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t length = ::read(fd, buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return std::unexpected(describe(error, path));
        }
        if (length == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(length));
    }
    ::close(fd);
    return contents;
}

std::expected<std::string, std::string> read_whole_file(const std::string& path, std::size_t limit)
{
    int fd = -1;
    do {
        // O_NONBLOCK: a pipe without a writer is refused below, not waited on.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::unexpected(describe(errno, path));
    }
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && S_ISDIR(info.st_mode)) {
        error = EISDIR;
    }
    if (error != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(error != 0 ? describe(error, path) : path + ": Not a regular file");
    }
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return std::unexpected(describe(EFBIG, path));
    }
    // One byte more than the size shows a file that grew meanwhile; it is
    // read on, up to one byte past the limit.
    std::string contents;
    std::size_t filled = 0;
    try {
        contents.resize(static_cast<std::size_t>(info.st_size) + 1);
        while (error == 0 && filled <= limit) {
            if (filled == contents.size()) {
                contents.resize(std::min(contents.size() * 2, limit + 1));
            }
            const ssize_t got = ::read(fd, contents.data() + filled, contents.size() - filled);
            if (got < 0) {
                error = errno == EINTR ? 0 : errno;
            } else if (got == 0) {
                break;
            } else {
                filled += static_cast<std::size_t>(got);
            }
        }
    } catch (const std::exception&) { // bad_alloc, length_error
        error = ENOMEM;
    }
    ::close(fd);
    if (error == 0 && filled > limit) {
        error = EFBIG;
    }
    if (error != 0) {
        return std::unexpected(describe(error, path));
    }
    contents.resize(filled);
    return contents;
}

} // namespace vireloup
