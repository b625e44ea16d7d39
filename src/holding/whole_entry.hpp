#pragma once

#include "common/platform.hpp"

#include <functional>
#include <string>

namespace vireloup {

// Whether an absolute path may be a bundle's folder: not a link, not a file.
using FolderTest = std::function<bool(const std::string& path)>;

// The whole plug-in entry that a path stands for: holding acts on entries,
// never on a piece of one. A path inside a bundle (the library a names-mode
// VST3 row points at, "X.vst3/Contents/x86_64-win/X.vst3") stands for the
// bundle: the outermost folder on the way down whose name announces a bundle
// (.vst3, .vst, .clap, .lv2, .component; by the platform's rules) and that
// passes `is_folder` (a link there is an entry of its own). Any other path stands for itself. Paths in '/'
// form; on Windows '\\' separates too.
std::string whole_entry_of(const std::string& path, Platform platform, const FolderTest& is_folder);

// The system's test: a folder (not a link to one) is there, or nothing is:
// a bundle held elsewhere still stands for the paths inside it.
bool folder_or_nothing(const std::string& path);

} // namespace vireloup
