#include "session/session_data.hpp"

#include "common/json_object_builder.hpp"

#include <nlohmann/json.hpp>

namespace vireloup {

SessionData make_session_data(int step, const std::vector<std::string>& rpp_files,
                              const std::vector<std::string>& plugin_folders,
                              const AnalyzedPlugins& analyzed_plugins, const LocalDateTime& saved_at,
                              bool match_by_files, const std::string& resource_folder)
{
    SessionData data;
    data.version = session_format_version;
    data.timestamp = format_iso_timestamp(saved_at);
    data.step = step;
    data.rpp_files = rpp_files;
    data.plugin_folders = plugin_folders;
    data.analyzed_plugins = analyzed_plugins;
    if (match_by_files) {
        data.match = "files";
        if (!resource_folder.empty()) {
            data.reaper_resource_folder = resource_folder;
        }
    }
    return data;
}

std::string session_file_text(const SessionData& data)
{
    using nlohmann::ordered_json;
    ordered_json root = ordered_json::object();
    root["version"] = data.version;
    if (data.timestamp) {
        root["timestamp"] = *data.timestamp;
    }
    if (data.step) {
        root["step"] = *data.step;
    }
    if (data.rpp_files) {
        root["rpp_files"] = *data.rpp_files;
    }
    if (data.plugin_folders) {
        root["plugin_folders"] = *data.plugin_folders;
    }
    if (data.analyzed_plugins) {
        JsonObjectBuilder analyzed;
        analyzed.reserve(data.analyzed_plugins->size());
        for (const auto& [project, names] : *data.analyzed_plugins) {
            analyzed.set(project, ordered_json(names));
        }
        root["analyzed_plugins"] = analyzed.take();
    }
    if (data.match) {
        root["match"] = *data.match;
    }
    if (data.reaper_resource_folder) {
        root["reaper_resource_folder"] = *data.reaper_resource_folder;
    }
    // write_session_file refuses paths that are not valid UTF-8; names come
    // from decoded projects and are valid UTF-8. Should one not be, it is
    // written with U+FFFD rather than failing the save.
    return root.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace vireloup
