#include "fault_disk.hpp"

#include "common/text_file_parts.hpp"
#if defined(_WIN32)
#include "common/windows_path.hpp"
#endif

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace vireloup::testing {

namespace {

namespace fs = std::filesystem;

// The path as the system takes it: on Windows in the "\\?\" form, so that
// paths past 260 characters are reached too.
fs::path native(const std::string& path)
{
#if defined(_WIN32)
    return fs::path(system_path(path).value_or(std::wstring()));
#else
    return fs::path(path);
#endif
}

// Leaves about half of a finished copy: half of a file's bytes, or the later
// half of a folder's entries (in walk order) gone.
void cut_in_half(const std::string& text)
{
    const fs::path path = native(text);
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (error) {
        return;
    }
    if (fs::is_regular_file(status)) {
        fs::resize_file(path, fs::file_size(path, error) / 2, error);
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
    int error = copy_error;
    if (space_left >= 0) {
        const auto size = real_->size_of(from);
        if (size && static_cast<std::int64_t>(*size) > space_left) {
            error = ENOSPC;
        } else if (size) {
            space_left -= static_cast<std::int64_t>(*size);
        }
    }
    auto copied = real_->copy_tree(from, to);
    if (!copied || (!stop_in_copy && error == 0)) {
        return changed(std::move(copied));
    }
    cut_in_half(to);
    if (stop_in_copy) {
        throw Stopped{};
    }
    return std::unexpected(text_file_parts::describe(error, to));
}

std::expected<void, std::string> FaultDisk::remove_tree(const std::string& path)
{
    if (!stop_in_remove && remove_error == 0) {
        return changed(real_->remove_tree(path));
    }
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(native(path), error))) {
        // The first entry inside goes, the rest stays.
        for (const auto& entry : fs::directory_iterator(native(path))) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
            break;
        }
    } else if (stop_in_remove) {
        fs::remove(native(path), error);
    }
    if (!stop_in_remove) {
        return std::unexpected(text_file_parts::describe(std::exchange(remove_error, 0), path));
    }
    throw Stopped{};
}

} // namespace vireloup::testing
