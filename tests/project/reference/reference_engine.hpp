#pragma once

#include "common/plugin_names.hpp"

#include <optional>
#include <string>
#include <string_view>

// Independent reference implementations of project reading, for tests and
// fuzzing only: ICU decodes, PCRE2 runs the backtracking pattern.
namespace vireloup::reference {

// Raw bytes to project text: ICU's UTF-8 decoder with every ill-formed
// sequence dropped, then CR LF and lone CR turned into LF, encoded again.
std::string clean(std::string_view bytes);

// The names that PCRE2 finds with the pattern in well-formed UTF-8 text, or
// nothing when PCRE2 gives no definite answer (a match or depth limit).
std::optional<PluginNameSet> plugin_names(std::string_view text);

} // namespace vireloup::reference
