#pragma once

#include "common/platform.hpp"

#include <QString>

namespace vireloup::app {

// The folder that holds the program's own files (the title image), as an
// absolute path, found from the folder of the executable: that folder itself
// on Windows and in a build tree; "<prefix>/share/vireloup" for a program
// installed as "<prefix>/bin/vireloup" elsewhere.
QString program_files_dir(const QString& executable_dir, Platform platform);

} // namespace vireloup::app
