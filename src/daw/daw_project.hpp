#pragma once

#include "project/fx_reference.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// Projects of other DAWs, read for the plug-ins they load (files mode only).
//
//   .als          Ableton Live set            ProjectFormat::AbletonLive
//   .dawproject   DAWproject                  ProjectFormat::DawProject
//   .song         Studio One song             ProjectFormat::StudioOne
//   .flp          FL Studio project           ProjectFormat::FlStudio
//   .cpr, .npr    Cubase / Nuendo project     ProjectFormat::Cubase
//
// The extension decides, in any letter case; the file's contents are then
// checked by the format's reader, which says why when it cannot read them.

// The extensions above, without the dot, in lower case, in the order above.
std::span<const std::string_view> daw_project_extensions();

// The format a file name (or path) names by its extension; nullopt for
// Reaper's own files and anything else.
std::optional<ProjectFormat> daw_project_format(std::string_view file_name);

// The short upper-case name printed as `tag` for a reference of the format
// ("ALS", "DAWPROJECT", "SONG", "FLP", "CPR"; "RPP" for Reaper's).
std::string_view project_format_tag(ProjectFormat format);

// The format's name for messages ("Ableton Live set", ...).
std::string_view project_format_name(ProjectFormat format);

// The largest project file read: 1 GiB. Larger files are refused, named.
inline constexpr std::size_t daw_project_size_limit = std::size_t{1} << 30;

// The references of one file's bytes, by the format's reader.
std::expected<std::vector<FxReference>, std::string> read_daw_project_bytes(ProjectFormat format,
                                                                            std::string_view file_bytes);

// Reads the file at `path` (regular files only, at most
// daw_project_size_limit bytes) and returns its references, or why it could
// not be read: the system's description, "Not a regular file", "Larger than
// 1 GiB", "Not a project of another DAW" or the reader's reason.
std::expected<std::vector<FxReference>, std::string> read_daw_project_references(const std::string& path);

// A copy the DAW made itself, which a folder of projects leaves out.
// `relative_path` is the path below the listed folder, joined with '/'.
//   Ableton Live: any file in a folder named "Backup" (any letter case);
//   FL Studio: "(autosave)" or "(overwritten at" in the name, or a name
//     whose stem ends in "_backup" (any letter case);
//   Studio One: any file in a folder named "History" (any letter case).
// Cubase's and Nuendo's backups (.bak) and Studio One's autosaves
// (.autosave) have extensions of their own and are never taken.
bool is_daw_backup(std::string_view relative_path);

} // namespace vireloup
