#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vireloup::testing {

// Runs `work` in a forked child process in which permission bits apply, even
// when the tests run as root: the child drops CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH, or else becomes the user "nobody". Returns the text
// that `work` returned, or nothing when the child could not give up those
// rights (checked on `locked_folder`, which it must not be able to list).
// A child that fails otherwise gives a text saying so, never nothing.
std::optional<std::string> run_without_privileges(const std::string& locked_folder,
                                                  const std::function<std::string()>& work);

} // namespace vireloup::testing
