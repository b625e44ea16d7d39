#pragma once

#include "common/platform.hpp"

#include <string>
#include <vector>

namespace vireloup {

// A program to start and its arguments, each passed as it is (no shell).
struct ProgramCall {
    std::string program;
    std::vector<std::string> arguments;
    friend bool operator==(const ProgramCall&, const ProgramCall&) = default;
};

// How the platform's file manager shows the folder that holds `path`:
// Windows selects the entry ("explorer" "/select," PATH, the path with '\\'
// separators), macOS reveals it
// ("open -R PATH"), Linux opens the folder that holds it ("xdg-open
// FOLDER"; the desktop has no common way to select an entry).
ProgramCall open_containing_folder(Platform platform, const std::string& path);

// The folder that holds `path` under the platform's separators ('/', and
// '\\' too on Windows), a trailing separator ignored; "/" or "C:\" for an
// entry at the root; "." when the path names no folder.
std::string containing_folder(Platform platform, const std::string& path);

} // namespace vireloup
