#pragma once

#include "common/iso_date.hpp"
#include "results/result_row.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vireloup {

// A size in decimal units, as desktop file managers show it: "0 B", "999 B",
// "1.0 kB", "38.4 GB" (one decimal, exact ties to even).
std::string size_text(std::uint64_t bytes);

// "1,232": digits grouped by three with commas.
std::string count_text(std::uint64_t count);

// "1,232 unused plug-ins, 38.4 GB of 41.0 GB": the unused installed rows, the
// bytes they hold and those of every installed row (sizes known so far).
std::string summary_text(std::span<const ResultRow> rows);

// "312 of 1,392 shown, 2.1 GB": the rows at `shown`, all rows, and the
// bytes of the installed ones shown (sizes known so far).
std::string shown_text(std::span<const ResultRow> rows, std::span<const std::size_t> shown);

// "3 selected, 120.0 MB" (the installed ones' bytes); "" for no row.
std::string selection_text(std::span<const ResultRow> rows, std::span<const std::size_t> selected);

} // namespace vireloup
