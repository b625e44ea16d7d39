#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace vireloup::cli {

// Exit statuses shared by every subcommand.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Each subcommand registers its options on the application and, when it is
// the one chosen, sets `run` to the action that main calls after parsing.
using Action = std::function<int()>;

void register_analyze_command(CLI::App& app, Action& run);
void register_scan_command(CLI::App& app, Action& run);
void register_report_command(CLI::App& app, Action& run);
void register_cache_command(CLI::App& app, Action& run);
// hold, restore and held: the holding folder.
void register_holding_commands(CLI::App& app, Action& run);

// The whole program, on arguments in UTF-8; returns the exit status. Each
// system's entry point (entry_posix.cpp, entry_windows.cpp) calls it.
int run_command_line(int argc, char** argv);

} // namespace vireloup::cli
