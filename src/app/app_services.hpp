#pragma once

#include "app/results/results_window.hpp"

#include "app/dialogs.hpp"
#include "common/local_time.hpp"
#include "common/platform.hpp"
#include "common/plugin_names.hpp"
#include "project/fx_reference.hpp"
#include "project/project_folders.hpp"
#include "reaper/plugin_cache.hpp"

#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

namespace vireloup::app {

// Reads one project: its plug-in names, or the description of why it could
// not be read. Called on worker threads, several at a time: it must not touch
// the window.
using ProjectReader = std::function<std::expected<PluginNameSet, std::string>(const std::string& path)>;

// Reads the FX instances of one project, for the files mode. Called on
// worker threads like ProjectReader.
using ReferenceReader =
    std::function<std::expected<std::vector<FxReference>, std::string>(const std::string& path)>;

// One project read for the files mode: its names, or why it could not be
// read, and its FX instances when they could be read.
struct ProjectRead {
    std::expected<PluginNameSet, std::string> names;
    std::optional<std::vector<FxReference>> references;
};
using ProjectAndReferencesReader = std::function<ProjectRead(const std::string& path)>;

// Reads the plug-in cache of a Reaper resource folder ("": none), for the
// files mode; called off the window's thread.
using CacheReader = std::function<PluginCache(const std::string& resource_folder)>;
// Reaper's resource folder on this machine, when there is one.
using ResourceFolderFinder = std::function<std::optional<std::string>()>;
// Lists the Reaper projects below a dropped folder (with track templates
// and FX chains when with_templates), reporting how many it has taken so far.
// Called on a worker thread: it must not touch the window.
using ProjectLister =
    std::function<ProjectFolderListing(const std::string& folder, bool with_templates,
                                       const std::stop_token& stop, const ListingProgress& progress)>;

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
    ReportOpener open_report;        // empty: the report is not opened
    ProgramStarter start_program;    // the results' file manager; empty: start_detached
    bool measure_results = true;     // the results view measures sizes and dates of use
    ProjectReader read_project;      // empty: vireloup::extract_plugins
    ReferenceReader read_references; // empty: vireloup::read_fx_references
    // Both from one read of the file, for an analysis with the files mode on.
    // Empty: read_project then read_references. Filled with
    // vireloup::read_names_and_references when neither of those is given.
    ProjectAndReferencesReader read_project_and_references;
    CacheReader read_cache;                    // empty: no cache
    ResourceFolderFinder find_resource_folder; // empty: none, until the user picks one
    ProjectLister list_projects;               // empty: vireloup::list_project_folder

    // The file of the window's remembered choices (an INI file); empty: the
    // program's own settings of this user.
    QString settings_file;

    // The available area of the screen the window opens on (the screen less
    // its task bars and panels); empty: not known, and the window opens at
    // its natural size.
    QSize screen_area;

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
