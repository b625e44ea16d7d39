#include "session/session_bytes.hpp"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vireloup {

namespace {

std::string describe(const std::string& path, const std::string& what)
{
    return path + ": " + what;
}

std::string describe(const std::string& path, int error)
{
    return describe(path, std::error_code(error, std::generic_category()).message());
}

} // namespace

// The bytes of a session file: a regular file only, read up to the size it
// had when opened. A device may never end (/dev/zero) and a pipe may never
// be written (loading would wait forever), so both are refused; opening does
// not wait for a pipe's writer either.
std::expected<std::string, std::string> read_session_bytes(const std::string& path)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::unexpected(describe(path, errno));
    }
    struct stat info {};
    int error = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (error == 0 && S_ISDIR(info.st_mode)) {
        error = EISDIR;
    }
    if (error != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(error != 0 ? describe(path, error) : describe(path, "Not a regular file"));
    }
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::exception&) { // bad_alloc, length_error
        ::close(fd);
        return std::unexpected(describe(path, ENOMEM));
    }
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) {
            break; // the file shrank meanwhile
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (error != 0) {
        return std::unexpected(describe(path, error));
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace vireloup
