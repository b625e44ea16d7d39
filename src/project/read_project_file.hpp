#pragma once

#include <expected>
#include <string>

namespace vireloup {

// The description given for a device, a socket and the like.
inline constexpr const char* not_a_regular_file = "Not a regular file";

// The description given for a path that holds a NUL character, which no
// file's name can.
inline constexpr const char* nul_in_path = "The path holds a NUL character, which no file name can";

// The whole contents of a file (or of a pipe, to its end, once its writer comes) in one buffer sized
// to the file, or the system's description of the failure ("No such file or
// directory", "Is a directory", "Cannot allocate memory"...).
std::expected<std::string, std::string> read_project_file(const std::string& path);

} // namespace vireloup
