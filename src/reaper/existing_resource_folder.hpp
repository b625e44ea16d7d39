#pragma once

#include <optional>
#include <string>

namespace vireloup {

// Reaper's default resource folder on this system (default_resource_folder
// with this process's environment), when that folder exists.
std::optional<std::string> existing_default_resource_folder();

} // namespace vireloup
