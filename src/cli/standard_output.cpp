/*
 * Flushes standard output and turns its final state into a success flag.
 */
#include "cli/standard_output.hpp"

#include <cerrno>
#include <iostream>
#include <system_error>

namespace vireloup::cli {

bool finish_standard_output()
{
    std::cout.flush();
    // Saved at once, since the calls below may change errno.
    const int error = errno;
    if (std::cout) {
        return true;
    }
    std::cerr << "vireloup-cli: Unable to write standard output";
    if (error != 0) {
        std::cerr << ": " << std::error_code(error, std::generic_category()).message();
    }
    std::cerr << '\n';
    return false;
}

} // namespace vireloup::cli
