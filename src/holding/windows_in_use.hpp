#pragma once

// Windows only: whether another program has an entry's files open or loaded
// (a DLL a running DAW has loaded cannot be deleted, though it may be
// renamed), asked before anything of the entry is moved.

#include "holding/windows_tree.hpp"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace vireloup::windows_tree {

// The programs the Restart Manager says use any of the files ("Reaper (pid
// 1234)", joined by ", "); nothing when none does or the system cannot tell.
std::optional<std::string> programs_using(const std::vector<Place>& files);

// The error when another program uses a file of the entry: one it has
// loaded, or one it holds open without letting others delete it; the
// message names the program where the system can tell.
std::expected<void, std::string> check_not_in_use(const Place& entry);

} // namespace vireloup::windows_tree
