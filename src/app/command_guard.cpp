#include "app/command_guard.hpp"

#include <stdexcept>

namespace vireloup::app {

std::optional<std::string> run_guarded(const char* command_name, const std::function<void()>& command,
                                       std::ostream& errors) noexcept
{
    std::optional<std::string> failure;
    try {
        try {
            command();
        } catch (const std::exception& escaped) {
            failure = escaped.what();
        } catch (...) {
            failure = "unknown failure";
        }
        if (failure) {
            errors << "vireloup: " << command_name << ": " << *failure << '\n' << std::flush;
        }
    } catch (...) {
        // Writing the message failed as well; nothing more can be done.
    }
    return failure;
}

void rethrow_doing(std::exception_ptr failure, const std::string& doing)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& escaped) {
        throw std::runtime_error(doing + ": " + escaped.what());
    }
}

} // namespace vireloup::app
