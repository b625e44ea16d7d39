#pragma once

#include <expected>
#include <optional>
#include <string>

namespace vireloup {

// Reaper's default resource folder on this system (default_resource_folder
// with this process's environment), when that folder exists.
std::optional<std::string> existing_default_resource_folder();

// Whether folder is a Reaper resource folder: a folder that holds reaper.ini
// or one of Reaper's plug-in cache files. Otherwise why not, for the user.
std::expected<void, std::string> check_resource_folder(const std::string& folder);

} // namespace vireloup
