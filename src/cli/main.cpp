#include "cli/commands.hpp"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

int vireloup::cli::run_command_line(int argc, char** argv)
{
    CLI::App app{"Vireloup: finds the audio plug-ins that none of your Reaper projects uses."};
    app.name("vireloup-cli");
    app.set_version_flag("--version", std::string("vireloup-cli ") + VIRELOUP_VERSION);
    app.require_subcommand(1);
    // Options start with "-" on every system: "/x" is a path, also on Windows.
    app.allow_windows_style_options(false);

    Action run;
    register_analyze_command(app, run);
    register_scan_command(app, run);
    register_report_command(app, run);
    register_cache_command(app, run);
    register_holding_commands(app, run);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? exit_ok : exit_usage;
    }

    try {
        return run ? run() : exit_usage;
    } catch (const std::exception& error) {
        std::cerr << "vireloup-cli: " << error.what() << '\n';
        return exit_failure;
    }
}
