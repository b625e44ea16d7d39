#include "cli/commands.hpp"

#include <CLI/CLI.hpp>

namespace vireloup::cli {

void register_report_command(CLI::App& app, Action& run)
{
    auto* command = app.add_subcommand("report", "Not built yet");
    command->callback([&run] { run = [] { return exit_failure; }; });
}

} // namespace vireloup::cli
