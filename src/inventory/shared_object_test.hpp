#pragma once

#include "common/folder_access.hpp"
#include "inventory/elf_rules.hpp"

#include <string>
#include <string_view>

namespace vireloup {

// The VST2 test of one entry found by the "*.so" search: a plain file that
// exports_vst2_entry accepts. Never loads the file; reads only the parts that
// test names, each read bounded. A FIFO, device or folder is no plug-in.
// `name` is the entry's name (or a path) below the open `folder`.
bool is_vst2_shared_object_in(const OpenFolder& folder, std::string_view name,
                              ElfKind kind = host_elf_kind());

// The same for a path.
bool is_vst2_shared_object(const std::string& path, ElfKind kind = host_elf_kind());

} // namespace vireloup
