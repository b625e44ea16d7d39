#pragma once

#include "common/platform.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace vireloup {

// Paths travel through the program as UTF-8 texts, exactly as the user or a
// file gave them. These turn them into file-system paths and back.
std::filesystem::path to_fs_path(std::string_view utf8);
std::string from_fs_path(const std::filesystem::path& path);

// The path made absolute against the current folder, without "." components,
// repeated or trailing separators; ".." is kept, since the folder before it
// may be a link. Its bytes are kept, UTF-8 or not. In /home/ana: "song.rpp" ->
// "/home/ana/song.rpp", "./a//b/" -> "/home/ana/a/b", "/x/./y" -> "/x/y".
// When the current folder cannot be found, the path comes back as given.
std::string absolute_path(std::string_view path);

// The last component of a path as the platform splits it, a trailing
// separator ignored; a root has an empty last component. On Windows both
// slashes separate, and a drive ("C:", "C:\\") or a share ("\\\\server\\share")
// is a root: "C:\\Audio\\VST\\" -> "VST", "C:/" -> "", "C:x.rpp" -> "x.rpp".
// Elsewhere only "/" separates: "/" -> "", "a\\b" -> "a\\b".
std::string final_component(std::string_view path, Platform platform);

} // namespace vireloup
