#pragma once

#include "app/dialogs.hpp"
#include "common/local_time.hpp"
#include "common/platform.hpp"
#include "common/plugin_names.hpp"

#include <QString>

#include <expected>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>

namespace vireloup::app {

// Reads one project: its plug-in names, or the description of why it could
// not be read. Called on worker threads, several at a time: it must not touch
// the window.
using ProjectReader = std::function<std::expected<PluginNameSet, std::string>(const std::string& path)>;

// Hands a written report to the desktop's default application: nothing, or
// why the application could not be started.
using ReportOpener = std::function<std::expected<void, std::string>(const std::string& path)>;

// Everything the window receives from outside instead of reaching for it
// itself, so tests can substitute each piece. main fills it with the real
// ones; the pointers must outlive the window.
struct AppServices {
    Dialogs* dialogs = nullptr;   // every file dialog, folder dialog and message box
    const Clock* clock = nullptr; // time stamps of default file names
    Platform platform = host_platform();
    ReportOpener open_report;   // empty: the report is not opened
    ProjectReader read_project; // empty: vireloup::extract_plugins

    // Whether JPEG decoding is available (decided once at start, see
    // image_support.hpp) and the folder that holds the program's own files
    // (Vireloup.jpg), an absolute path.
    bool image_support_available = true;
    QString resource_dir;

    // The French notices about the title image.
    std::ostream* console = &std::cout;
    // Failures that escape a command.
    std::ostream* errors = &std::cerr;

    // Worker threads that read projects ahead of the one being shown.
    int reader_threads = 2;
};

} // namespace vireloup::app
