#pragma once

#include "common/platform.hpp"

#include <expected>
#include <optional>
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

// `folder` joined with a relative path in '/' form (see held_relative_path);
// on Windows in the system's form, '\\' between the names.
std::string held_location(const std::string& folder, const std::string& relative,
                          Platform platform = host_platform());

// Whether `inner` is `outer` or lies below it, comparing whole components of
// two absolute paths in their plain form (no "." or ".." components). On
// Windows both slashes separate and letters compare without case, as the
// system's own names do.
bool path_is_within(std::string_view inner, std::string_view outer, Platform platform = host_platform());

// Why an original path recorded in a journal cannot be one of this
// platform's: a holding folder written on Windows holds "C:\\..." and
// "\\\\server\\..." originals, one written elsewhere "/..." ones, and each
// refuses the other's. Nothing when the path is of this platform's form.
std::optional<std::string> foreign_original(std::string_view original, Platform platform);

// The folder holding an entry: "/a/b" -> "/a", "/a" -> "/"; on Windows
// "C:\\VST\\a.dll" -> "C:\\VST", "C:\\a.dll" -> "C:\\".
std::string parent_path(const std::string& path, Platform platform = host_platform());

} // namespace vireloup
