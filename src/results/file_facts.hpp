#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vireloup {

// What the size of a plug-in entry needs to know of one file, its last link
// not followed.
struct FileFacts {
    bool regular = false;
    std::uint64_t size = 0;
    // Tells two names of one file apart from two files: equal for hard links.
    // Both 0 where the system gives no such number (then every name counts).
    std::uint64_t device = 0;
    std::uint64_t node = 0;
};

// Nothing when the path cannot be examined.
std::optional<FileFacts> file_facts(const std::string& path);

// The time of the file's last modification, in seconds since 1970 (UTC),
// links followed; nothing when it cannot be read.
std::optional<std::int64_t> modified_time(const std::string& path);

} // namespace vireloup
