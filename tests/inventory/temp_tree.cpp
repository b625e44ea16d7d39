#include "temp_tree.hpp"

#include "crafted_pe.hpp"
#include "deep_tree.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vireloup::testing {

namespace fs = std::filesystem;

namespace {

void fail(const std::string& what)
{
    throw std::runtime_error("test tree: " + what);
}

} // namespace

TempTree::TempTree()
{
    std::string pattern = (fs::temp_directory_path() / "vireloup-inventory-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        fail("cannot create a temporary folder");
    }
    root_ = pattern;
    // Traversable by others, so that a child running under another user can walk it.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

TempTree::~TempTree()
{
    std::error_code ignored;
    for (const std::string& entry : locked_) {
        fs::permissions(entry, fs::perms::owner_all, ignored);
    }
    fs::remove_all(root_, ignored);
    if (ignored) {
        remove_deep(root_); // deeper than a path can name
    }
}

std::string TempTree::path(std::string_view relative) const
{
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
}

std::string TempTree::folder(std::string_view relative)
{
    const std::string full = path(relative);
    fs::create_directories(full);
    return full;
}

std::string TempTree::file(std::string_view relative, std::string_view content)
{
    return file_of_size(relative, content.size(), {{0, std::string(content)}});
}

std::string TempTree::file_of_size(std::string_view relative, std::uint64_t size,
                                   const std::vector<std::pair<std::uint64_t, std::string>>& pieces)
{
    const std::string full = path(relative);
    write_deep_file(full, size, pieces);
    return full;
}

std::string TempTree::plugin_dll(std::string_view relative)
{
    return file_of_size(relative, 60'000, {{0, crafted_pe()}});
}

std::string TempTree::symlink(std::string_view relative, std::string_view target)
{
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    fs::create_symlink(std::string(target), full);
    return full;
}

std::string TempTree::fifo(std::string_view relative)
{
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    if (::mkfifo(full.c_str(), 0644) != 0) {
        fail("cannot create the FIFO " + full);
    }
    return full;
}

std::string TempTree::socket(std::string_view relative)
{
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (full.size() >= sizeof(address.sun_path)) {
        fail("socket path too long: " + full);
    }
    full.copy(address.sun_path, full.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        fail("cannot create the socket " + full);
    }
    ::close(fd); // the socket file stays
    return full;
}

void TempTree::lock(std::string_view relative)
{
    const std::string full = path(relative);
    fs::permissions(full, fs::perms::none);
    locked_.push_back(full);
}

} // namespace vireloup::testing
