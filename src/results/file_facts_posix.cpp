/*
 * Answers both questions with one system call each, lstat for a link itself and stat for its
 * target.
 */
#include "results/file_facts.hpp"

#include <sys/stat.h>

namespace vireloup {

std::optional<FileFacts> file_facts(const std::string& path)
{
    struct stat status {};
    // c_str() is read up to the first null byte, so a path holding one would examine a different,
    // shorter path.
    if (path.find('\0') != std::string::npos || ::lstat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileFacts{S_ISREG(status.st_mode), static_cast<std::uint64_t>(status.st_size),
                     static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::int64_t> modified_time(const std::string& path)
{
    struct stat status {};
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_mtime);
}

} // namespace vireloup
