#pragma once

#include "common/platform.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace vireloup {

// Where an entry goes inside a holding folder: its absolute path as a path
// relative to that folder, components joined by '/', so that two entries
// never meet. On Windows a drive becomes a folder named by its upper-case
// letter ("C:\\VST\\a.dll" -> "C/VST/a.dll"), a share a folder below "UNC"
// ("\\\\nas\\audio\\a.dll" -> "UNC/nas/audio/a.dll"); elsewhere the leading
// "/" goes ("/usr/lib/vst/a.so" -> "usr/lib/vst/a.so"). Repeated separators
// and "." components go. A relative path, a root, a ".." component or a NUL
// byte has no place: the error says why.
std::expected<std::string, std::string> held_relative_path(std::string_view original, Platform platform);

// The name of the journal kept in every holding folder, and of the log of
// changes appended to it between two rewrites.
inline constexpr std::string_view journal_name = "vireloup-holding.json";
inline constexpr std::string_view journal_log_name = "vireloup-holding.log";

// What a copy in progress is called beside where it will end up.
inline constexpr std::string_view partial_suffix = ".vireloup-partial";

// `folder` joined with a relative path in '/' form (see held_relative_path).
std::string held_location(const std::string& folder, const std::string& relative);

// Whether `inner` is `outer` or lies below it, comparing whole components of
// two absolute paths in their plain form (no "." or ".." components).
bool path_is_within(std::string_view inner, std::string_view outer);

} // namespace vireloup
