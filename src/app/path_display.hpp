#pragma once

#include "common/platform.hpp"

#include <QString>

namespace vireloup::app {

// The folder that holds `path` as the platform splits it (a trailing
// separator ignored): "/a/b/plugins" -> "/a/b", "/a" -> "/", "C:\\a" ->
// "C:\\" on Windows. "" for a root or a path without a folder part.
QString containing_folder(const QString& path, Platform platform);

} // namespace vireloup::app
