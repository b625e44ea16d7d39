#pragma once

#include <functional>
#include <ostream>

namespace vireloup::app {

// Runs one command of the window. An exception that escapes it ends only
// that command: it is written to `errors` ("vireloup: {command}: {what}")
// and the caller, a Qt slot, returns normally, so the window keeps running.
void run_guarded(const char* command_name, const std::function<void()>& command,
                 std::ostream& errors) noexcept;

} // namespace vireloup::app
