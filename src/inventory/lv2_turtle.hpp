#pragma once

#include "common/folder_access.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// Bounds of what is read of one LV2 bundle: a Turtle file larger than the
// first is not read; a bundle naming more files, or more bytes in all, than
// the others is not read at all.
inline constexpr std::size_t max_lv2_turtle_bytes = std::size_t{8} << 20;
inline constexpr std::size_t max_lv2_turtle_files = 256;
inline constexpr std::size_t max_lv2_bundle_bytes = std::size_t{32} << 20;

// The objects of the rdfs:seeAlso statements of a Turtle text, as absolute
// URIs (relative ones resolved against `base_uri`, prefixed names expanded),
// in the text's order. As lilv's reader, it takes the statements before the
// first error, and the text ends at a NUL byte.
std::vector<std::string> see_also_uris(std::string_view turtle, const std::string& base_uri);

// Copies what lilv reads of the LV2 bundle open as `bundle` into
// `copy_folder`, an empty folder of the caller's whose file URI is
// `copy_uri` (both ending with '/'): "manifest.ttl", then every Turtle file
// (".ttl") the copied files name with rdfs:seeAlso, at the same place below
// the copy. A named file is read only when it is a plain file of at most
// max_lv2_turtle_bytes; one that is not is copied empty. So lilv, handed the
// copy, reads only plain files of a bounded size that this program wrote.
// False when the manifest is not such a file, a file named lies outside the
// bundle, or the bounds above are passed: the bundle's plug-ins are then not
// read.
bool copy_lv2_turtle_files(const OpenFolder& bundle, const std::string& copy_folder,
                           const std::string& copy_uri);

} // namespace vireloup
