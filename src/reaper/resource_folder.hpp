#pragma once

#include "common/platform.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// This process's environment.
EnvironmentLookup process_environment();

// Where a Reaper program is installed, when the caller knows it.
struct ReaperProgram {
    std::string folder;   // the folder of Reaper's executable
    bool has_ini = false; // reaper.ini lies beside it: a portable install
};

// Reaper's resource folder (the folder of reaper.ini and the plug-in caches)
// as Reaper places it: beside the executable for a portable install, else
// $XDG_CONFIG_HOME/REAPER or ~/.config/REAPER on Linux (an XDG_CONFIG_HOME
// that is empty or not absolute is ignored), ~/Library/Application
// Support/REAPER on macOS, %APPDATA%\REAPER on Windows. Nothing when the
// variables it needs are not set.
std::optional<std::string>
default_resource_folder(Platform platform, const EnvironmentLookup& environment,
                        const std::optional<ReaperProgram>& program = std::nullopt);

} // namespace vireloup
