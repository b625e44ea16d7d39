#pragma once

#include "common/platform.hpp"

#include <QString>

#include <utility>

namespace vireloup::app {

// The kinds of file the window's dialogs take, each remembering its own
// folder: a project dialog opens where projects were last taken from, not
// where the last report went.
enum class FileKind { projects, plugin_folders, reports, sessions, reaper_folder };

// The folders remembered per kind, in the window's settings file (empty: the
// program's own settings).
class DialogFolders {
public:
    explicit DialogFolders(QString settings_file) : settings_file_(std::move(settings_file)) {}

    // Where the next dialog of `kind` opens: the remembered folder while it
    // still is one; "" (the toolkit's own choice) otherwise.
    [[nodiscard]] QString start_for(FileKind kind) const;
    // Remembers the folder that holds `chosen` (what a dialog of `kind`
    // gave, in the platform's form): a file's folder, or a chosen folder's
    // parent, so that the next dialog shows it beside its siblings (VST3
    // beside VST). A cancelled dialog (empty) changes nothing.
    void remember(FileKind kind, const QString& chosen, Platform platform) const;

private:
    QString settings_file_;
};

} // namespace vireloup::app
