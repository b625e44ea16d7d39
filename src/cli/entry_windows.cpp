#include "cli/commands.hpp"

#include "common/windows_path.hpp"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

// Windows gives the arguments in UTF-16 (wmain, linked with -municode): they
// become UTF-8 as everywhere else. Standard output and error carry the
// program's bytes unchanged (no "\n" turned into "\r\n"), and a console shows
// them as UTF-8, so the statistics' symbols and any file name appear right.
int wmain(int argc, wchar_t** argv)
{
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(vireloup::from_wide(argv[i]));
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    return vireloup::cli::run_command_line(argc, pointers.data());
}
