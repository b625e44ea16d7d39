#pragma once

#include <expected>
#include <string>

namespace vireloup {

// The whole contents of a file in one buffer sized to the file, or the
// system's description of the failure ("No such file or directory", "Is a
// directory", "Cannot allocate memory"...).
std::expected<std::string, std::string> read_project_file(const std::string& path);

} // namespace vireloup
