#pragma once

#include <string>
#include <vector>

namespace vireloup::cli {

// Reads the projects (two at a time) and prints one JSON object: each
// readable project's path, as given, with its FX instances in file order,
// each an object of every member of FxReference in the order of its
// declaration, absent ones as null. A project of another DAW (by its
// extension) gives its references the same way, with "line" null, its
// format as "tag" ("ALS"...) and the plug-in standard after it as
// "standard" ("vst2", "vst3", "clap", "au" or null); `format` itself is not
// printed. Names each failure on standard error and returns the exit status
// of `analyze`.
int print_fx_details(const std::vector<std::string>& projects);

} // namespace vireloup::cli
