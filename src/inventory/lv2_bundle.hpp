#pragma once

#include "inventory/plugin_ids.hpp"

#include <string>

namespace vireloup {

// The plug-ins an LV2 bundle describes: their URIs and names, read from the
// bundle's Turtle files with lilv (no plug-in binary is loaded or run; dynamic
// manifests, which would run code, are switched off). None when the bundle
// cannot be read.
PluginIds read_lv2_bundle_ids(const std::string& bundle_path);

} // namespace vireloup
