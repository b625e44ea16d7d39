#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireloup::testing {

// Folders and files at absolute paths of any length, longer than one system
// call takes: each step is made relative to the folder opened before it.
void make_deep_folders(const std::string& path);
// A sparse file of `size` bytes, zero except for the given pieces.
void write_deep_file(const std::string& path, std::uint64_t size,
                     const std::vector<std::pair<std::uint64_t, std::string>>& pieces = {});
// Removes the entry and, for a folder, everything below it, at any depth.
void remove_deep(const std::string& path);

} // namespace vireloup::testing
