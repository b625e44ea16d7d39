#include "app/session_dialogs.hpp"

#include "app/file_types.hpp"

namespace vireloup::app {

std::optional<std::string> save_session(Dialogs& dialogs, const Clock& clock,
                                        const std::vector<std::string>& rpp_files,
                                        const std::vector<std::string>& plugin_folders,
                                        const AnalyzedPlugins& analyzed_plugins, int step,
                                        bool match_by_files, const std::string& resource_folder)
{
    const QString initial_name =
        QStringLiteral("session_reaper_") + QString::fromStdString(format_file_stamp(clock.now())) + ".vrl";
    const QString chosen = dialogs.save_file(QStringLiteral("Save session"), session_file_types(),
                                             QStringLiteral(".vrl"), initial_name);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    const std::string path = chosen.toStdString();
    const SessionData data = make_session_data(step, rpp_files, plugin_folders, analyzed_plugins, clock.now(),
                                               match_by_files, resource_folder);
    if (const auto written = write_session_file(path, data); !written) {
        dialogs.show_error(QStringLiteral("Error"), QStringLiteral("Unable to save session:\n") +
                                                        QString::fromStdString(written.error()));
        return std::nullopt;
    }
    return path;
}

std::optional<SessionData> load_session(Dialogs& dialogs, QString* chosen_path)
{
    const QString chosen = dialogs.open_file(QStringLiteral("Load session"), session_file_types());
    if (chosen_path != nullptr) {
        *chosen_path = chosen;
    }
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    auto loaded = read_session_file(chosen.toStdString());
    if (!loaded) {
        if (loaded.error().kind == SessionReadError::Kind::IncompatibleVersion) {
            dialogs.show_warning(QStringLiteral("Warning"), QStringLiteral("Incompatible session version."));
        } else {
            dialogs.show_error(QStringLiteral("Error"),
                               QStringLiteral("Unable to load session:\n") +
                                   QString::fromStdString(loaded.error().description));
        }
        return std::nullopt;
    }
    // The window has two forms only: a step it does not know is refused
    // before anything of the record is taken over.
    if (loaded->step && *loaded->step != 1 && *loaded->step != 2) {
        dialogs.show_error(QStringLiteral("Error"),
                           QStringLiteral("Unable to load session:\nunsupported step %1").arg(*loaded->step));
        return std::nullopt;
    }
    return std::move(*loaded);
}

} // namespace vireloup::app
