#pragma once

#include "compare/identity_match.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vireloup {

// What a row of the results says of its plug-in, in the order a sort by
// status puts them.
enum class RowStatus { Unused, Used, Missing, Elsewhere };

// One line of a project that loads (or needs) the row's plug-in. The names
// mode knows projects only: no line, no rule.
struct RowUse {
    std::string project;
    std::size_t line = 0;          // 0: not known
    std::optional<MatchRule> rule; // how the line found the plug-in
    friend bool operator==(const RowUse&, const RowUse&) = default;
};

// One plug-in inside a shell file (a WaveShell holds hundreds), with the
// number of the row's uses that load it.
struct ShellPlugin {
    std::string name; // as Reaper's cache names it ("C6 (Waves)")
    std::size_t loads = 0;
    friend bool operator==(const ShellPlugin&, const ShellPlugin&) = default;
};

// One row of the results: an installed plug-in entry, or a plug-in the
// projects need that the listed folders do not hold.
struct ResultRow {
    RowStatus status = RowStatus::Unused;
    std::string name;         // Reaper's display name where its cache has one, else the file's stem
    std::string format;       // "vst2", "vst3", ...
    std::string vendor;       // "" when not known
    std::string path;         // the installed entry; "" for a missing plug-in
    std::string file;         // the entry's file name, or what a missing plug-in's line asks for
    std::vector<RowUse> uses; // in project order, then line order
    std::size_t projects = 0; // distinct projects among `uses`
    // What Reaper's cache lists in a file of several plug-ins, in its order;
    // empty for a file of one.
    std::vector<ShellPlugin> shell;
    // The FX folders of Reaper's browser the user filed the entry in
    // ("Favorites"), each once, in the folders' order.
    std::vector<std::string> fx_folders;
    // Facts gathered after the match; absent until known.
    std::optional<std::uint64_t> size;     // bytes
    std::optional<std::int64_t> last_used; // seconds since 1970 (UTC)
    // Lower-cased name, vendor and path, for the filter and the sorts.
    std::string name_key;
    std::string vendor_key;
    std::string search_text;
};

// "Unused", "Used", "Missing", "Elsewhere".
const char* status_text(RowStatus status) noexcept;

// "file name", "ID", "other system's file", "name".
const char* match_rule_text(MatchRule rule) noexcept;

// Fills name_key, vendor_key, search_text from the row's texts, and
// `projects` from its uses.
void finish_row(ResultRow& row);

} // namespace vireloup
