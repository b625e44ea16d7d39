/*
 * Answers both questions through std::filesystem, using error codes so that a failure the system
 * reports comes back as nothing.
 */
#include "results/file_facts.hpp"

#include "common/path_text.hpp"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace vireloup {

// The standard library gives no file identity here: every name counts.
std::optional<FileFacts> file_facts(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path native = to_fs_path(path);
    const auto status = std::filesystem::symlink_status(native, error);
    if (error) {
        return std::nullopt;
    }
    FileFacts facts;
    facts.regular = std::filesystem::is_regular_file(status);
    // The size is asked for regular files alone; other entries keep 0. Device and node keep their
    // 0 in either case.
    if (facts.regular) {
        facts.size = std::filesystem::file_size(native, error);
        if (error) {
            return std::nullopt;
        }
    }
    return facts;
}

std::optional<std::int64_t> modified_time(const std::string& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(to_fs_path(path), error);
    if (error) {
        return std::nullopt;
    }
    // The file clock may count from another start than 1970, so the time is converted to the
    // system clock before it is cut to seconds.
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

} // namespace vireloup
