#include "project/read_project_file.hpp"

#include "common/folder_access.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vireloup {

namespace {

std::string describe(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// Closes the descriptor on every path out of the reader.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Large buffers are touched once, page by page; huge pages make that cheaper
// where the system allows them. Only a hint.
void advise_huge_pages(char* data, std::size_t size) noexcept
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t worth_it = std::size_t{16} << 20;
    if (size < worth_it) {
        return;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) {
        return;
    }
    const auto page_size = static_cast<std::uintptr_t>(page);
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page_size - 1) / page_size * page_size;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) / page_size * page_size;
    if (end > begin) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)size;
#endif
}

// A named pipe is opened the usual way, which waits for its writer: opened
// without waiting and nobody writing yet, it would read as empty. Anything
// else is opened without waiting (a device is refused before it is read).
// A path longer than the system takes in one call (a project deep in a
// library) is opened through the folders on its way, as it was listed.
int open_for_reading(const std::string& path)
{
    const PathAt file(path);
    if (!file.ok()) {
        errno = file.error();
        return -1;
    }
    struct stat info {};
    const bool fifo = ::fstatat(file.at(), file.name(), &info, 0) == 0 && S_ISFIFO(info.st_mode);
    for (;;) {
        const int fd = ::openat(file.at(), file.name(), O_RDONLY | O_CLOEXEC | (fifo ? 0 : O_NONBLOCK));
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

// Reads into data[0, capacity) until the buffer is full or the file ends.
// Returns the number of bytes read, or -errno.
long long read_into(int fd, char* data, std::size_t capacity) noexcept
{
    constexpr std::size_t largest_read = std::size_t{1} << 30;
    std::size_t filled = 0;
    while (filled < capacity) {
        const ssize_t got = ::read(fd, data + filled, std::min(capacity - filled, largest_read));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -static_cast<long long>(errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(filled);
}

// The file at `path` opened for a blocking read, with the checks every
// reader of projects makes.
std::expected<int, std::string> open_checked(const std::string& path)
{
    // The system would take the text before the NUL for the whole path.
    if (path.find('\0') != std::string::npos) {
        return std::unexpected(std::string(nul_in_path));
    }
    FileDescriptor file(open_for_reading(path));
    if (file.get() < 0) {
        return std::unexpected(describe(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return std::unexpected(describe(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return std::unexpected(describe(EISDIR));
    }
    // Devices never end (/dev/zero) or are whole disks; pipes are read to
    // their end, as a script's process substitution gives one.
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        return std::unexpected(std::string(not_a_regular_file));
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return std::unexpected(describe(errno));
    }
    return file.release();
}

} // namespace

std::expected<ProjectFile, std::string> ProjectFile::open(const std::string& path)
{
    auto fd = open_checked(path);
    if (!fd) {
        return std::unexpected(std::move(fd.error()));
    }
    struct stat info {};
    const bool sized = ::fstat(*fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    return ProjectFile(*fd, sized ? static_cast<std::size_t>(info.st_size) : 0);
}

ProjectFile::ProjectFile(ProjectFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_hint_(other.size_hint_)
{
}

ProjectFile::~ProjectFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::expected<std::size_t, std::string> ProjectFile::read(char* data, std::size_t size)
{
    const long long got = read_into(fd_, data, size);
    if (got < 0) {
        return std::unexpected(describe(static_cast<int>(-got)));
    }
    return static_cast<std::size_t>(got);
}

std::expected<std::string, std::string> read_project_file(const std::string& path)
{
    const auto opened = open_checked(path);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    const FileDescriptor file(*opened);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return std::unexpected(describe(errno));
    }

    // One byte more than the size announced, so that the end of the file is
    // seen without growing the buffer; a file that grows meanwhile (or a
    // special file of unknown size) makes it grow geometrically.
    std::size_t capacity = 64 * 1024;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        capacity = static_cast<std::size_t>(info.st_size) + 1;
    }
    std::string bytes;
    int error = 0;
    bool at_end = false;
    try {
        while (!at_end && error == 0) {
            const std::size_t before = bytes.size();
            bytes.resize_and_overwrite(capacity, [&](char* data, std::size_t size) noexcept {
                if (before == 0) {
                    advise_huge_pages(data, size);
                }
                const long long got = read_into(file.get(), data + before, size - before);
                if (got < 0) {
                    error = static_cast<int>(-got);
                    return before;
                }
                const std::size_t filled = before + static_cast<std::size_t>(got);
                at_end = filled < size;
                return filled;
            });
            capacity = bytes.size() < capacity ? capacity : capacity * 2;
        }
    } catch (const std::bad_alloc&) {
        return std::unexpected(describe(ENOMEM));
    } catch (const std::length_error&) {
        return std::unexpected(describe(EFBIG));
    }
    if (error != 0) {
        return std::unexpected(describe(error));
    }
    return bytes;
}

} // namespace vireloup
