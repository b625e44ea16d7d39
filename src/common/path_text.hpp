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

// The last component of a path as the platform splits it, a trailing
// separator ignored; a root has an empty last component. On Windows both
// slashes separate, and a drive ("C:", "C:\\") or a share ("\\\\server\\share")
// is a root: "C:\\Audio\\VST\\" -> "VST", "C:/" -> "", "C:x.rpp" -> "x.rpp".
// Elsewhere only "/" separates: "/" -> "", "a\\b" -> "a\\b".
std::string final_component(std::string_view path, Platform platform);

} // namespace vireloup
