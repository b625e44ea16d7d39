#pragma once

#include "inventory/elf_rules.hpp"

#include <string>

namespace vireloup {

// The VST2 test of one entry found by the "*.so" search: a regular file that
// exports_vst2_entry accepts. Never loads the file; reads only the parts that
// test names, each read bounded. A FIFO, device or folder is no plug-in.
bool is_vst2_shared_object(const std::string& path, ElfKind kind = host_elf_kind());

} // namespace vireloup
