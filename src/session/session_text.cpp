#include "session/session_data.hpp"

#include <nlohmann/json.hpp>

namespace vireloup {

SessionData make_session_data(int step, const std::vector<std::string>& rpp_files,
                              const std::vector<std::string>& plugin_folders,
                              const AnalyzedPlugins& analyzed_plugins, const LocalDateTime& saved_at)
{
    SessionData data;
    data.version = session_format_version;
    data.timestamp = format_iso_timestamp(saved_at);
    data.step = step;
    data.rpp_files = rpp_files;
    data.plugin_folders = plugin_folders;
    data.analyzed_plugins = analyzed_plugins;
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
        ordered_json analyzed = ordered_json::object();
        for (const auto& [project, names] : *data.analyzed_plugins) {
            analyzed[project] = ordered_json::array();
            for (const auto& name : names) {
                analyzed[project].push_back(name);
            }
        }
        root["analyzed_plugins"] = std::move(analyzed);
    }
    // Texts come from dialogs and decoded projects and are valid UTF-8; should
    // one not be, it is written with U+FFFD rather than failing the save.
    return root.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

} // namespace vireloup
