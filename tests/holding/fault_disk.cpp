#include "fault_disk.hpp"

#include "common/text_file_parts.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace vireloup::testing {

namespace {

namespace fs = std::filesystem;

// Leaves about half of a finished copy: half of a file's bytes, or the later
// half of a folder's entries (in walk order) gone.
void cut_in_half(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (S_ISREG(status.st_mode)) {
        ::truncate(path.c_str(), status.st_size / 2);
        return;
    }
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        entries.push_back(entry.path());
    }
    std::error_code ignored;
    for (std::size_t i = entries.size() / 2; i < entries.size(); ++i) {
        fs::permissions(entries[i].parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(entries[i], ignored);
    }
}

} // namespace

std::expected<CopiedTree, std::string> FaultDisk::copy_tree(const std::string& from, const std::string& to)
{
    auto copied = real_->copy_tree(from, to);
    if (!copied || (!stop_in_copy && copy_error == 0)) {
        return copied;
    }
    cut_in_half(to);
    if (stop_in_copy) {
        throw Stopped{};
    }
    return std::unexpected(text_file_parts::describe(copy_error, to));
}

std::expected<void, std::string> FaultDisk::remove_tree(const std::string& path)
{
    if (!stop_in_remove) {
        return real_->remove_tree(path);
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        // The first entry inside goes, the rest stays.
        for (const auto& entry : fs::directory_iterator(path)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
            break;
        }
    } else {
        ::unlink(path.c_str());
    }
    throw Stopped{};
}

} // namespace vireloup::testing
