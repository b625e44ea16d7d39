#include "common/text_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vireloup {

namespace {

std::string describe(int error, const std::string& path)
{
    return path + ": " + std::error_code(error, std::generic_category()).message();
}

std::string with_line_endings(std::string_view text, LineEnding line_ending)
{
    if (line_ending == LineEnding::Lf) {
        return std::string(text);
    }
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

std::string parent_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the path that is finally written. A
// path that does not exist (yet) ends the chain: writing creates it.
std::expected<std::string, int> follow_links(std::string path)
{
    constexpr int max_links = 40;
    for (int hop = 0; hop < max_links; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256), '\0');
        for (;;) {
            const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
            if (length < 0) {
                return std::unexpected(errno);
            }
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        path = target.starts_with('/') ? target : parent_of(path) + "/" + target;
    }
    return std::unexpected(ELOOP);
}

int write_all(int fd, std::string_view bytes, const WriteCall& write_call)
{
    while (!bytes.empty()) {
        const long written = write_call(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

long system_write(int fd, const char* data, std::size_t size)
{
    return static_cast<long>(::write(fd, data, size));
}

// Writes, flushes to the disk and closes; the descriptor is closed whatever happens.
int finish_file(int fd, std::string_view bytes, const WriteCall& write_call)
{
    int error = write_all(fd, bytes, write_call);
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// Creates a new, empty file beside `target` with a name nobody else uses.
std::expected<std::pair<int, std::string>, int> create_temporary_beside(const std::string& target)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // A short name of its own: the target's name may already be as long as names can be.
    const std::string prefix = parent_of(target) + "/.vireloup-";
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string candidate = prefix + std::to_string(random() % 1000000000U) + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return std::pair{fd, std::move(candidate)};
        }
        if (errno != EEXIST) {
            return std::unexpected(errno);
        }
    }
    return std::unexpected(EEXIST);
}

std::expected<void, std::string> write_in_place(const std::string& path, const std::string& target,
                                                std::string_view bytes, const WriteCall& write_call)
{
    // Keep the earlier contents so that a failed write can put them back.
    auto earlier = read_whole_file(target);
    if (!earlier) {
        return std::unexpected(earlier.error());
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(describe(errno, path));
    }
    const int error = finish_file(fd, bytes, write_call);
    if (error == 0) {
        return {};
    }
    const int restore = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (restore >= 0) {
        finish_file(restore, *earlier, system_write);
    }
    return std::unexpected(describe(error, path));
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

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return std::unexpected(describe(EISDIR, path));
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe cannot be replaced; it takes the text directly.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            return std::unexpected(describe(errno, path));
        }
        const int error = finish_file(fd, bytes, write_call);
        return error == 0 ? std::expected<void, std::string>{} : std::unexpected(describe(error, path));
    }

    const auto target = follow_links(path);
    if (!target) {
        return std::unexpected(describe(target.error(), path));
    }
    auto temporary = create_temporary_beside(*target);
    if (!temporary) {
        if (exists) {
            return write_in_place(path, *target, bytes, write_call);
        }
        return std::unexpected(describe(temporary.error(), path));
    }
    const auto& [fd, temporary_path] = *temporary;
    if (exists) {
        struct stat created {};
        ::fchmod(fd, existing.st_mode & 07777);
        if (::fstat(fd, &created) == 0 &&
            (created.st_uid != existing.st_uid || created.st_gid != existing.st_gid)) {
            // Only possible with the right to do so; otherwise the new owner stays.
            [[maybe_unused]] const int ignored = ::fchown(fd, existing.st_uid, existing.st_gid);
        }
    }
    int error = finish_file(fd, bytes, write_call);
    if (error == 0 && ::rename(temporary_path.c_str(), target->c_str()) == 0) {
        return {};
    }
    const bool not_replaceable = error == 0 && (errno == EPERM || errno == EACCES || errno == EBUSY);
    if (error == 0) {
        error = errno;
    }
    ::unlink(temporary_path.c_str());
    if (exists && not_replaceable) {
        // The file may not be replaced (another user's file in a sticky
        // folder, a file mounted on its own) but may still be writable.
        return write_in_place(path, *target, bytes, write_call);
    }
    return std::unexpected(describe(error, path));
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

} // namespace vireloup
