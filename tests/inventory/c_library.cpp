#include "c_library.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vireloup::testing {

std::optional<std::string> build_c_library(const std::string& output, std::string_view source,
                                           std::string_view flags)
{
    const std::string source_path = output + ".c";
    std::ofstream(source_path) << source;
    const std::string command =
        "cc -shared -fPIC " + std::string(flags) + " -o '" + output + "' '" + source_path + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    std::remove(source_path.c_str());
    if (status != 0) {
        return std::nullopt;
    }
    std::ifstream built(output, std::ios::binary);
    std::ostringstream bytes;
    bytes << built.rdbuf();
    return bytes.str();
}

} // namespace vireloup::testing
