#include "deep_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vireloup::testing {

namespace {

void fail(const std::string& what)
{
    throw std::runtime_error("deep tree: " + what);
}

std::vector<std::string> components(std::string_view path)
{
    std::vector<std::string> parts;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('/'), path.size());
        if (end > 0) {
            parts.emplace_back(path.substr(0, end));
        }
        path.remove_prefix(std::min(path.size(), end + 1));
    }
    return parts;
}

// Opens the folder holding the last component, creating the folders on the
// way when asked; returns its descriptor and the last component.
std::pair<int, std::string> open_parent(const std::string& path, bool create)
{
    std::vector<std::string> parts = components(path);
    if (path.empty() || path[0] != '/' || parts.empty()) {
        fail("not an absolute path: " + path);
    }
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t i = 0; i + 1 < parts.size() && fd >= 0; ++i) {
        if (create) {
            ::mkdirat(fd, parts[i].c_str(), 0755);
        }
        const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0) {
        fail("cannot open the folders of " + path.substr(0, 200) + "...");
    }
    return {fd, parts.back()};
}

void remove_below(int parent, const std::string& name)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(parent, name.c_str(), 0);
        return;
    }
    ::fchmod(fd, 0700);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entry_name = entry->d_name;
        if (entry_name != "." && entry_name != "..") {
            names.push_back(entry_name);
        }
    }
    for (const std::string& entry_name : names) {
        remove_below(::dirfd(dir), entry_name);
    }
    ::closedir(dir);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

} // namespace

void make_deep_folders(const std::string& path)
{
    const auto [fd, last] = open_parent(path, true);
    ::mkdirat(fd, last.c_str(), 0755);
    ::close(fd);
}

void write_deep_file(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces)
{
    const auto [parent, last] = open_parent(path, true);
    const int fd = ::openat(parent, last.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(parent);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        fail("cannot create " + last);
    }
    for (const auto& [offset, bytes] : pieces) {
        if (::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) !=
            static_cast<ssize_t>(bytes.size())) {
            fail("cannot write " + last);
        }
    }
    ::close(fd);
}

void remove_deep(const std::string& path)
{
    const auto [parent, last] = open_parent(path, false);
    remove_below(parent, last);
    ::close(parent);
}

} // namespace vireloup::testing
