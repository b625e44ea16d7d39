#include "app/command_guard.hpp"

#include <exception>

namespace vireloup::app {

void run_guarded(const char* command_name, const std::function<void()>& command,
                 std::ostream& errors) noexcept
{
    try {
        try {
            command();
        } catch (const std::exception& failure) {
            errors << "vireloup: " << command_name << ": " << failure.what() << '\n' << std::flush;
        } catch (...) {
            errors << "vireloup: " << command_name << ": unknown failure\n" << std::flush;
        }
    } catch (...) {
        // Writing the message failed as well; nothing more can be done.
    }
}

} // namespace vireloup::app
