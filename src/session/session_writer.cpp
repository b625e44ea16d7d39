#include "session/session_file.hpp"

#include "common/text_file.hpp"
#include "common/utf8_validation.hpp"

#include <optional>

namespace vireloup {

namespace {

// The first listed path that is not valid UTF-8. A session file is JSON text
// and cannot hold such a path: written with replacement characters, it would
// no longer name the user's file.
std::optional<std::string> first_path_not_utf8(const SessionData& data)
{
    const auto valid = [](const std::string& path) { return !first_invalid_utf8(path).has_value(); };
    for (const auto* paths : {&data.rpp_files, &data.plugin_folders}) {
        if (*paths) {
            for (const auto& path : **paths) {
                if (!valid(path)) {
                    return path;
                }
            }
        }
    }
    if (data.reaper_resource_folder && !valid(*data.reaper_resource_folder)) {
        return *data.reaper_resource_folder;
    }
    if (data.analyzed_plugins) {
        for (const auto& [project, names] : *data.analyzed_plugins) {
            if (!valid(project)) {
                return project;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::expected<void, std::string> write_session_file(const std::string& path, const SessionData& data,
                                                    LineEnding line_ending)
{
    if (const auto bad = first_path_not_utf8(data)) {
        return std::unexpected("The path " + *bad +
                               " is not valid UTF-8 text, which a session file cannot hold");
    }
    return write_text_file(path, session_file_text(data), line_ending);
}

} // namespace vireloup
