/*
 * Works out the resource folder from the platform, the environment and, if given, the program's
 * place. A portable install is decided first and needs no variable; otherwise the platform's
 * variables are read through the lookup passed in, so a caller can supply other values than
 * process_environment does.
 */
#include "reaper/resource_folder.hpp"

#include "inventory/path_rules.hpp"

#include <cstdlib>

namespace vireloup {

namespace {

// An empty variable counts as unset, so that no folder is built on an empty base.
std::optional<std::string> non_empty(const EnvironmentLookup& environment, std::string_view name)
{
    std::optional<std::string> value = environment(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

std::string below(const std::string& folder, std::string_view relative, Platform platform)
{
    return join_below(native_folder_form(folder, platform), relative, platform);
}

} // namespace

EnvironmentLookup process_environment()
{
    return [](std::string_view name) -> std::optional<std::string> {
        // The name is copied because std::getenv needs a terminated string, which a string_view
        // does not promise. The value is copied because a later change of the environment may
        // invalidate the pointer.
        const char* value = std::getenv(std::string(name).c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    };
}

std::optional<std::string> default_resource_folder(Platform platform, const EnvironmentLookup& environment,
                                                   const std::optional<ReaperProgram>& program)
{
    if (program && program->has_ini) {
        return native_folder_form(program->folder, platform);
    }
    switch (platform) {
    case Platform::Windows:
        if (auto appdata = non_empty(environment, "APPDATA")) {
            return below(*appdata, "REAPER", platform);
        }
        return std::nullopt;
    case Platform::MacOS:
        if (auto home = non_empty(environment, "HOME")) {
            return below(*home, "Library/Application Support/REAPER", platform);
        }
        return std::nullopt;
    case Platform::Linux:
        // A relative value does not end the search: HOME is tried next.
        if (auto config = non_empty(environment, "XDG_CONFIG_HOME"); config && config->starts_with('/')) {
            return below(*config, "REAPER", platform);
        }
        if (auto home = non_empty(environment, "HOME")) {
            return below(*home, ".config/REAPER", platform);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vireloup
