#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace vireloup::app {

// Runs one command of the window. An exception that escapes it ends only
// that command: it is written to `errors` ("vireloup: {command}: {what}")
// and the caller, a Qt slot, returns normally, so the window keeps running.
// Returns the failure's description ({what}, or "unknown failure"), for the
// window to show; nothing when the command ended normally.
std::optional<std::string> run_guarded(const char* command_name, const std::function<void()>& command,
                                       std::ostream& errors) noexcept;

// Throws failure again with what the command was doing put before its
// description ("{doing}: {what}"); a failure that is no std::exception is
// thrown again as it is.
[[noreturn]] void rethrow_doing(std::exception_ptr failure, const std::string& doing);

} // namespace vireloup::app
