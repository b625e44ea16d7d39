/*
 * Implements the posix_file_access table with direct system calls: stat gives the size, and one
 * descriptor gives the leading bytes. The descriptor never leaves posix_read_head, which closes it
 * after any successful open.
 */
#include "inventory/file_access.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vireloup {

namespace {

std::optional<std::uint64_t> posix_size_of(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || status.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

HeadRead posix_read_head(const std::string& path, std::span<char> buffer)
{
    // O_NONBLOCK: opening a FIFO without a writer, or reading one, must not
    // wait; on regular files and folders it changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    HeadRead head{.opened = true, .bytes = {}, .read_failed = false};
    std::size_t count = 0;
    // A read may return less than asked: with a 64-byte buffer and 40 bytes got first, the next
    // call asks for 24 at position 40.
    while (count < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + count, buffer.size() - count);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A FIFO with a writer but no data ends here with EAGAIN.
            head.read_failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        count += static_cast<std::size_t>(got);
    }
    ::close(fd);
    head.bytes = std::string_view(buffer.data(), count);
    return head;
}

} // namespace

const FileAccess posix_file_access{posix_size_of, posix_read_head};

} // namespace vireloup
