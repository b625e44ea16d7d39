// Prints the Reaper projects below each folder, one path a line, as
// `find FOLDER -iname '*.rpp'` would print them (sorted, backups left out).
#include "project/project_folders.hpp"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string out;
    for (int i = 1; i < argc; ++i) {
        for (const std::string& path : vireloup::list_project_files(argv[i], false)) {
            out += path;
            out += '\n';
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
