#pragma once

#include "inventory/vst_dll_rules.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vireloup {

// The two file-system operations the plug-in library test needs. Two sets:
// the POSIX one, which never blocks on a FIFO, socket or device, and one on
// the standard library alone for systems without POSIX calls.
struct FileAccess {
    // The size in bytes, links followed; nothing when it cannot be read.
    std::optional<std::uint64_t> (*size_of)(const std::string& path);
    // Opens the entry once and reads from its start until `buffer` is full,
    // the entry ends or a read fails; `bytes` of the result lie in `buffer`.
    HeadRead (*read_head)(const std::string& path, std::span<char> buffer);
};

#if !defined(_WIN32)
extern const FileAccess posix_file_access;
#endif
extern const FileAccess portable_file_access;

// The set this system uses.
const FileAccess& native_file_access();

// The plug-in library test with the given file access.
bool is_valid_vst_dll_with(const std::string& file_path, const FileAccess& access);

} // namespace vireloup
