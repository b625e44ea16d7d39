/*
 * Implements the portable_file_access table on the standard library: one function asks for a
 * file's size, the other reads its leading bytes. They share no state, and each call converts the
 * path and looks the file up afresh.
 */
#include "common/path_text.hpp"
#include "inventory/file_access.hpp"

#include <filesystem>
#include <fstream>

namespace vireloup {

namespace {

std::optional<std::uint64_t> portable_size_of(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path fs_path = to_fs_path(path);
    const std::filesystem::file_status status = std::filesystem::status(fs_path, error);
    if (error) {
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        // Folders and devices hold no bytes to examine; Windows reports
        // folders with a size of 0.
        return 0;
    }
    const std::uintmax_t size = std::filesystem::file_size(fs_path, error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

HeadRead portable_read_head(const std::string& path, std::span<char> buffer)
{
    std::ifstream in(to_fs_path(path), std::ios::binary);
    if (!in.is_open()) {
        return {};
    }
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto count = static_cast<std::size_t>(in.gcount());
    // A file shorter than the buffer sets eofbit and failbit, which is a normal end here. Only
    // badbit counts as a failed read, and bytes read before it are still returned.
    return {.opened = true, .bytes = std::string_view(buffer.data(), count), .read_failed = in.bad()};
}

} // namespace

const FileAccess portable_file_access{portable_size_of, portable_read_head};

} // namespace vireloup
