#pragma once

#include "common/platform.hpp"
#include "inventory/elf_rules.hpp"
#include "inventory/installed_plugin.hpp"
#include "inventory/plugin_walk.hpp"

#include <stop_token>
#include <string>
#include <vector>

namespace vireloup {

// Every plug-in entry of every format under the folders, in the order the
// walk meets them (folders in list order; in each tree an entry before what
// lies inside it, siblings in listing order). An entry counts by its name
// (entry_kind_of) and, for a .dll, the PE export test (is_vst2_dll_in), for a .so, the VST2
// shared-object test. A bundle folder is one entry and is not entered: nothing
// inside it is a plug-in of its own. A listed folder that is itself a bundle
// is that one plug-in. Links are reported by name and not entered; what
// cannot be reached is passed over. Paths follow `platform`'s rules, like the
// folder scan's. Ends early, with what was found, when stop is requested.
std::vector<InstalledPlugin> scan_all_formats(const std::vector<std::string>& folders,
                                              Platform platform = host_platform(), std::stop_token stop = {});

// The same with the given disk access and the kind of ELF object that counts.
std::vector<InstalledPlugin> scan_all_formats_with(const std::vector<std::string>& folders, Platform platform,
                                                   FolderAccess access, ElfKind elf_kind,
                                                   const std::stop_token& stop);

} // namespace vireloup
