/*
 * Passes the arguments on unchanged and returns the program's exit status.
 */
#include "cli/commands.hpp"

int main(int argc, char** argv)
{
    return vireloup::cli::run_command_line(argc, argv);
}
