#pragma once

#include "app/dialogs.hpp"
#include "common/local_time.hpp"
#include "common/plugin_names.hpp"
#include "session/session_file.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vireloup::app {

// Asks where to save ("Save session", "session_reaper_{stamp}.vrl" from the
// clock when the dialog opens) and writes the session, its "timestamp" from a
// second reading of the clock. The written path, exactly as the dialog gave
// it; nothing when cancelled, or after the error box of a failed write.
std::optional<std::string> save_session(Dialogs& dialogs, const Clock& clock,
                                        const std::vector<std::string>& rpp_files,
                                        const std::vector<std::string>& plugin_folders,
                                        const AnalyzedPlugins& analyzed_plugins, int step,
                                        bool match_by_files = false, const std::string& resource_folder = {});

// Asks for a session file ("Load session") and reads it. Nothing when
// cancelled, or after the box of a refused file: the reader's error, another
// version, or a step the window does not have (neither 1 nor 2).
// chosen_path, when given, receives the path the dialog gave ("" when
// cancelled), whether the file loaded or not.
std::optional<SessionData> load_session(Dialogs& dialogs, QString* chosen_path = nullptr);

} // namespace vireloup::app
