/*
 * Makes the report of installed plug-ins that no project uses, from project files or from a saved
 * session. Parsing checks which options go together and stores write_report as the action. That
 * function hands over to write_usage_report when the option or the session asks for the files
 * mode. Otherwise it brings either source into one ComparisonInput, so that the inventory, the
 * comparison and the export need not know where the names came from. A project that cannot be read
 * does not stop the report, but it changes the exit status.
 */
#include "cli/analyze_projects.hpp"
#include "cli/commands.hpp"
#include "cli/project_arguments.hpp"
#include "cli/report_options.hpp"
#include "cli/standard_output.hpp"
#include "common/local_time.hpp"
#include "compare/report.hpp"
#include "compare/unused_plugins.hpp"
#include "compare/usage_file.hpp"
#include "inventory/plugin_inventory.hpp"
#include "session/session_file.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vireloup::cli {

namespace {

// What the comparison starts from: the folders and the analysis results.
struct ComparisonInput {
    std::vector<std::string> folders;
    AnalyzedPlugins analyzed;
    bool all_listed = true; // every project folder given could be listed
    bool all_read = true;   // false when a project could not be read
};

// The session a report is made from, when it can be loaded and lists plug-in folders.
std::optional<SessionData> session_for_report(const std::string& path)
{
    auto session = read_session_file(path);
    if (!session) {
        if (session.error().kind == SessionReadError::Kind::IncompatibleVersion) {
            std::cerr << "vireloup-cli: " << path << ": Incompatible session version.\n";
        } else {
            std::cerr << "vireloup-cli: Unable to load session:\n" << session.error().description << '\n';
        }
        return std::nullopt;
    }
    // A missing list and an empty one both end here. The code after this call relies on it and
    // uses plugin_folders without testing it again.
    if (!session->plugin_folders || session->plugin_folders->empty()) {
        std::cerr << "vireloup-cli: " << path << ": the session lists no plug-in folders\n";
        return std::nullopt;
    }
    return std::move(*session);
}

// Moves the folders and the results out of the session, which must not be asked for them
// afterwards. Both flags keep their default of true, as no project is listed or read here. A
// session without analysis results gives empty ones, not an error.
ComparisonInput input_from_session(SessionData& session)
{
    return ComparisonInput{std::move(*session.plugin_folders), session.analyzed_plugins
                                                                   ? std::move(*session.analyzed_plugins)
                                                                   : AnalyzedPlugins{}};
}

ComparisonInput input_from_projects(const ReportOptions& options)
{
    // False leaves out track templates and FX chains, which the files mode takes in.
    const ExpandedProjects expanded = expand_project_arguments(options.projects, false);
    for (const std::string& folder : expanded.unlistable_folders) {
        std::cerr << "vireloup-cli: Error listing " << folder << ": the folder cannot be listed\n";
    }
    const auto results = analyze_projects(expanded.paths);
    bool all_read = true;
    // Failures are printed after the whole analysis has ended, in the order of the results; the
    // projects that could be read still go into the comparison.
    for (const auto& result : results) {
        if (!result.names) {
            all_read = false;
            std::cerr << "vireloup-cli: Error reading " << result.path << ":\n"
                      << result.names.error() << '\n';
        }
    }
    // The values are matched to the members by position. The last two are both bool, so swapping
    // them would compile and go unnoticed.
    return ComparisonInput{options.folders, analyzed_plugins_of(results), expanded.unlistable_folders.empty(),
                           all_read};
}

int write_report(const ReportOptions& options)
{
    // With a session the choice has to wait: its projects and folders must be read first, and it
    // may ask for the files mode itself.
    if (options.match == "files" && options.session.empty()) {
        return write_usage_report(options);
    }
    std::optional<ComparisonInput> input;
    if (!options.session.empty()) {
        auto session = session_for_report(options.session);
        if (!session) {
            return exit_failure;
        }
        // Either side is enough: the option turns a session saved by names into a files report,
        // and a session saved in the files mode needs no option.
        if (options.match == "files" || session->match == "files") {
            // The files mode reads the session's projects again: a session
            // keeps plug-in names, not the project lines this mode needs.
            ReportOptions by_files = options;
            // The copy keeps the output, the usage file and the other options of the command line.
            // Only the projects and folders come from the session, and the session path is
            // cleared, so that the copy describes a plain run by files.
            by_files.match = "files";
            by_files.session.clear();
            // A session without a project list gives an empty one, and the report is then made
            // from no project at all.
            by_files.projects = session->rpp_files.value_or(std::vector<std::string>{});
            by_files.folders = std::move(*session->plugin_folders);
            return write_usage_report(by_files);
        }
        // Cannot be checked during parsing when a session is given, because its mode is known only
        // once the file has been read.
        if (!options.reaper_config.empty() || options.ignore_offline || !options.usage.empty()) {
            std::cerr << "vireloup-cli: --reaper-config, --ignore-offline and --usage need --match files "
                         "or a session saved with it\n";
            return exit_usage;
        }
        input = input_from_session(*session);
    } else {
        input = input_from_projects(options);
    }

    // Both branches above have filled `input` or returned, so it holds a value from here on.
    const PluginInventory inventory = get_plugin_files_from_folders(input->folders);
    const PluginNameSet used = extract_plugin_names_from_analyzed(input->analyzed);
    const auto unused = find_unused_plugins(used, inventory);

    // "-" stands for standard output, as usual on a command line.
    const std::string destination = options.output == "-" ? "/dev/stdout" : options.output;
    const auto written =
        export_unused_plugins_report(unused, destination, used.size(), inventory.size(), SystemClock{});
    if (!written) {
        // Ends before the statistics are printed, so that they do not stand for a report that was
        // not written.
        std::cerr << "vireloup-cli: Unable to write output file:\n" << written.error() << '\n';
        return exit_failure;
    }
    // The window's results box text, ended as a line.
    errno = 0;
    // The used names are collected without a look at the inventory, so their number may include
    // plug-ins that are not installed. The installed count minus the used count therefore need not
    // equal the unused count.
    std::cout << results_text(inventory.size(), used.size(), unused.size(), options.output) << '\n';
    // The report is written as the window writes it, but the plug-ins of a
    // project that could not be listed or read are missing from "used": not
    // a success.
    return finish_standard_output() && input->all_listed && input->all_read ? exit_ok : exit_failure;
}

} // namespace

void register_report_command(CLI::App& app, Action& run)
{
    auto* command = app.add_subcommand(
        "report",
        "Write the report of the installed plug-ins that no project uses, and print its statistics");
    // Shared between the option bindings, which CLI11 fills after this function has returned, and
    // the action, which reads the values later still.
    auto options = std::make_shared<ReportOptions>();
    command->add_option("--output", options->output, "The report file to write; - for standard output")
        ->required()
        ->type_name("FILE");
    auto* projects = command
                         ->add_option("--projects", options->projects,
                                      "Reaper projects to read; a folder stands for every project below it")
                         ->type_name("PROJECT");
    auto* folders =
        command->add_option("--folders", options->folders, "Plug-in folders to search, in this order")
            ->type_name("FOLDER");
    auto* session = command
                        ->add_option("--session", options->session,
                                     "Take the plug-in folders and the analysis results from a session file")
                        ->type_name("FILE");
    command
        ->add_option("--match", options->match,
                     "How a project line meets an installed plug-in: by name "
                     "(names, the default) or by plug-in file and ID (files)")
        ->check(CLI::IsMember({"names", "files"}))
        ->type_name("names|files");
    auto* reaper_config =
        command
            ->add_option(
                "--reaper-config", options->reaper_config,
                "With --match files: Reaper's resource folder, whose plug-in cache gives the files' IDs")
            ->check(CLI::ExistingDirectory)
            ->type_name("DIR");
    auto* ignore_offline = command->add_flag("--ignore-offline", options->ignore_offline,
                                             "With --match files: offline plug-ins do not count as used");
    auto* usage =
        command
            ->add_option("--usage", options->usage,
                         "With --match files: also write each plug-in's use to FILE.csv or FILE.json")
            ->check(CLI::Validator(
                [](const std::string& path) {
                    // An empty string tells CLI11 that the value is accepted; any other text is
                    // the error message. A wrong ending is thus refused before any project is
                    // read.
                    return usage_file_kind(path) ? std::string() : "the usage file must end in .csv or .json";
                },
                "", "usage file"))
            ->type_name("FILE");
    // A session takes the place of both lists. Without one, projects and folders need each other:
    // either alone is a usage error.
    session->excludes(projects)->excludes(folders);
    projects->needs(folders);
    folders->needs(projects);
    command->callback([&run, options, session, reaper_config, ignore_offline, usage] {
        // The rules above say nothing when all three options are absent, so that case is caught
        // here.
        if (session->count() == 0 && options->projects.empty()) {
            throw CLI::RequiredError("--projects with --folders, or --session");
        }
        // These options have a meaning only in the files mode, so giving one without it is refused
        // rather than silently ignored.
        for (const auto* option : {reaper_config, ignore_offline, usage}) {
            // A session may have been saved in the files mode; it says so when read.
            if (options->match != "files" && session->count() == 0 && option->count() > 0) {
                throw CLI::ValidationError(option->get_name(), "needs --match files");
            }
        }
        // The closure holds its own share of the options, so they are still there when the action
        // runs after parsing.
        run = [options] { return write_report(*options); };
    });
}

} // namespace vireloup::cli
