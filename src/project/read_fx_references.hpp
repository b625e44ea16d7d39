#pragma once

#include "common/plugin_names.hpp"
#include "project/fx_references.hpp"

#include <expected>
#include <string>
#include <vector>

namespace vireloup {

// Every FX instance of one project, track template or FX chain, read as
// find_fx_references reads cleaned text (fx_references.hpp), or the
// system's description of why the file could not be read. The file is read
// and decoded as extract_plugins reads it. A project of another DAW (by its
// extension, daw/daw_project.hpp) is read by that format's reader instead.
std::expected<std::vector<FxReference>, std::string> read_fx_references(const std::string& path);

// A project's plug-in names (as extract_plugins finds them) and its FX
// instances, from one read of the file. For another DAW's project, the
// names are those its references give.
struct NamesAndReferences {
    PluginNameSet names;
    std::vector<FxReference> references;
};
std::expected<NamesAndReferences, std::string> read_names_and_references(const std::string& path);

} // namespace vireloup
