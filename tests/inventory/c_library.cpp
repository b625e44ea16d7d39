#include "c_library.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vireloup::testing {

namespace {

std::optional<std::string> build_with(std::string_view compiler, const std::string& output,
                                      std::string_view source, std::string_view flags)
{
    const std::string source_path = output + ".c";
    std::ofstream(source_path) << source;
    const std::string command = std::string(compiler) + " -shared " + std::string(flags) + " -o '" + output +
                                "' '" + source_path + "' 2>/dev/null";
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

} // namespace

std::optional<std::string> build_c_library(const std::string& output, std::string_view source,
                                           std::string_view flags)
{
    return build_with("cc -fPIC", output, source, flags);
}

std::optional<std::string> build_windows_dll(const std::string& output, std::string_view source)
{
    return build_with("x86_64-w64-mingw32-gcc", output, source, {});
}

} // namespace vireloup::testing
