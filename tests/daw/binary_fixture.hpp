#pragma once

#include "project/fx_reference.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup::testing {

// Numbers as the binary formats write them.
std::string little(std::uint64_t value, std::size_t size);
std::string big(std::uint64_t value, std::size_t size);

// A text as UTF-16LE with its terminating U+0000 (ASCII input only).
std::string utf16(std::string_view ascii);

// One reference in a line, for comparing with a table:
// "standard|name|vendor|file name|unique ID|VST2 ID|class ID" (absent: "-").
std::string summary(const FxReference& reference);
std::vector<std::string> summaries(const std::vector<FxReference>& references);

// The folder of the shared corpus of other DAWs' projects: the environment's
// VIRELOUP_OTHER_DAWS, else ../shared/corpus/other-daws beside the sources.
std::string other_daws_corpus();

// A file's bytes, or nothing when it cannot be read.
std::optional<std::string> file_bytes(const std::string& path);

} // namespace vireloup::testing
