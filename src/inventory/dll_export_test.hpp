#pragma once

#include "common/folder_access.hpp"

#include <string_view>

namespace vireloup {

// The files mode's test of one entry found by the "*.dll" search: a plain
// file whose PE export table names a VST2 entry point (pe_exports_vst2_entry).
// Never loads the file; reads only the headers and the export table, each
// read bounded. A FIFO, device or folder is no plug-in. `name` is the
// entry's name (or a path) below the open `folder`. The names mode keeps its
// own test (vst_dll_test.hpp).
bool is_vst2_dll_in(const OpenFolder& folder, std::string_view name);

} // namespace vireloup
