#pragma once

#include "project/fx_reference.hpp"
#include "results/result_row.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vireloup {

// Plug-in name (normalised as the names mode compares names) -> the vendor
// the projects' descriptions give it ("VST: ReaComp (Cockos)" -> reacomp:
// Cockos), the first description with a vendor counting. Added to `vendors`.
void add_description_vendors(std::span<const FxReference> references,
                             std::unordered_map<std::string, std::string>& vendors);

// The names mode's rows of no vendor that one of `vendors` names: each
// row's index and its vendor, in row order.
std::vector<std::pair<std::size_t, std::string>>
vendors_for_rows(std::span<const ResultRow> rows,
                 const std::unordered_map<std::string, std::string>& vendors);

} // namespace vireloup
