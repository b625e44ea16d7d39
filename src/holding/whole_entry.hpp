#pragma once

#include "common/platform.hpp"

#include <functional>
#include <string>

namespace vireloup {

// Whether a folder (not a link to one) is at an absolute path.
using FolderTest = std::function<bool(const std::string& path)>;

// The whole plug-in entry that a path stands for: holding acts on entries,
// never on a piece of one. A path inside a bundle (the library a names-mode
// VST3 row points at, "X.vst3/Contents/x86_64-win/X.vst3") stands for the
// bundle: the outermost folder on the way down whose name announces a bundle
// (.vst3, .vst, .clap, .lv2, .component; by the platform's rules) and that
// is a folder on the disk. Any other path stands for itself. Paths in '/'
// form; on Windows '\\' separates too.
std::string whole_entry_of(const std::string& path, Platform platform, const FolderTest& is_folder);

// The system's test: lstat (GetFileAttributes on Windows) says a folder.
bool is_real_folder(const std::string& path);

} // namespace vireloup
