#include "inventory/shared_object_test.hpp"

#if defined(_WIN32)
#include <filesystem>
#include <fstream>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vireloup {

#if defined(_WIN32)

bool is_vst2_shared_object(const std::string& path, ElfKind kind)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::u8path(path), error)) {
        return false;
    }
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) {
        return false;
    }
    const ReadAt read = [&file](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        return static_cast<std::size_t>(file.gcount());
    };
    return exports_vst2_entry(read, kind);
}

#else

namespace {

std::size_t read_at(int fd, std::uint64_t offset, std::span<char> buffer)
{
    std::size_t count = 0;
    while (count < buffer.size()) {
        const ssize_t got =
            ::pread(fd, buffer.data() + count, buffer.size() - count, static_cast<off_t>(offset + count));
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

} // namespace

bool is_vst2_shared_object(const std::string& path, ElfKind kind)
{
    // O_NONBLOCK: a FIFO without a writer must not hold the scan up; it is
    // refused right after, with devices, by the regular-file check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool plugin = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        plugin = exports_vst2_entry(
            [fd](std::uint64_t offset, std::span<char> buffer) { return read_at(fd, offset, buffer); }, kind);
    }
    ::close(fd);
    return plugin;
}

#endif

} // namespace vireloup
