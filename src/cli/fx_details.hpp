#pragma once

#include "project/fx_reference.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vireloup::cli {

// One FX instance as `analyze --details` prints it: every member in a fixed
// order, absent ones as null.
nlohmann::ordered_json fx_reference_json(const FxReference& reference);

// Reads the projects (two at a time), prints one JSON object of each readable
// project's path, as given, with its FX instances in file order, names each
// failure on standard error, and returns the exit status of `analyze`.
int print_fx_details(const std::vector<std::string>& projects);

} // namespace vireloup::cli
