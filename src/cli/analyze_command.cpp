#include "cli/analyze_projects.hpp"
#include "cli/commands.hpp"
#include "cli/fx_details.hpp"
#include "cli/project_arguments.hpp"
#include "cli/standard_output.hpp"
#include "common/json_object_builder.hpp"
#include "common/local_time.hpp"
#include "common/path_text.hpp"
#include "common/utf8_text.hpp"
#include "session/session_file.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace vireloup::cli {

namespace {

struct AnalyzeOptions {
    std::vector<std::string> projects;
    std::string session_file;
    std::vector<std::string> folders;
    bool details = false;
};

// Paths made absolute, each once, in the order first given, as the window's
// dialogs give them and its lists hold them: the session is then finished
// from any folder.
std::vector<std::string> absolute_without_repeats(const std::vector<std::string>& paths)
{
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (const auto& path : paths) {
        std::string absolute = absolute_path(path);
        if (seen.insert(absolute).second) {
            unique.push_back(std::move(absolute));
        }
    }
    return unique;
}

AnalyzedPlugins with_absolute_paths(const AnalyzedPlugins& analyzed)
{
    AnalyzedPlugins absolute;
    absolute.reserve(analyzed.size());
    for (const auto& [path, names] : analyzed) {
        if (std::string key = absolute_path(path); !absolute.contains(key)) {
            absolute.insert_or_assign(key, names);
        }
    }
    return absolute;
}

// One member per project read, in the order of the arguments; a project given
// twice keeps its first position and its last reading.
nlohmann::ordered_json names_by_project(const std::vector<ProjectResult>& results)
{
    JsonObjectBuilder output;
    output.reserve(results.size());
    for (const auto& result : results) {
        if (result.names) {
            // The set is ordered by bytes, which is code point order.
            output.set(escaped_path(result.path), nlohmann::ordered_json(*result.names));
        }
    }
    return output.take();
}

int analyze(const AnalyzeOptions& options)
{
    // Folders stand for the projects below them (with templates and FX
    // chains for the details, which read those too).
    const ExpandedProjects expanded = expand_project_arguments(options.projects, options.details);
    for (const std::string& folder : expanded.unlistable_folders) {
        std::cerr << "Error listing " << folder << ": the folder cannot be listed\n";
    }
    const bool all_listed = expanded.unlistable_folders.empty();
    const std::vector<std::string>& projects = expanded.paths;
    if (options.details) {
        const int status = print_fx_details(projects);
        return all_listed ? status : exit_failure;
    }
    const std::vector<ProjectResult> results = analyze_projects(projects);

    bool all_read = true;
    for (const auto& result : results) {
        if (!result.names) {
            all_read = false;
            std::cerr << "Error reading " << result.path << ": " << result.names.error() << '\n';
        }
    }
    errno = 0;
    std::cout << names_by_project(results).dump(2, ' ', false,
                                                nlohmann::ordered_json::error_handler_t::replace)
              << '\n';
    const bool all_written = finish_standard_output();

    if (!options.session_file.empty()) {
        // What the window holds once its analysis run has ended: step 2.
        const SessionData session = make_session_data(
            2, absolute_without_repeats(projects), absolute_without_repeats(options.folders),
            with_absolute_paths(analyzed_plugins_of(results)), SystemClock().now());
        if (auto written = write_session_file(options.session_file, session); !written) {
            std::cerr << "Unable to save session: " << written.error() << '\n';
            return exit_failure;
        }
    }
    return all_read && all_listed && all_written ? exit_ok : exit_failure;
}

} // namespace

void register_analyze_command(CLI::App& app, Action& run)
{
    auto options = std::make_shared<AnalyzeOptions>();
    auto* command = app.add_subcommand(
        "analyze", "Print, as one JSON object, the plug-in names that each Reaper project uses.");
    command
        ->add_option(
            "projects", options->projects,
            "Reaper project files (.rpp), read in this order; a folder stands for every project below it")
        ->required()
        ->type_name("PROJECT");
    auto* save = command
                     ->add_option("--save-session", options->session_file,
                                  "Also write the session the window would hold after this analysis")
                     ->type_name("FILE");
    command
        ->add_flag("--details", options->details,
                   "Print every FX instance of each project (tag, description, file, IDs, bypass) instead")
        ->excludes(save);
    command
        ->add_option("--folders", options->folders,
                     "Plug-in folders to list in that session (after the projects, or ended by --)")
        ->needs(save)
        ->type_name("FOLDER");
    command->callback([&run, options] { run = [options] { return analyze(*options); }; });
}

} // namespace vireloup::cli
