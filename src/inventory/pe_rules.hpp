#pragma once

#include "inventory/elf_rules.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace vireloup {

// The functions a host looks up in a VST2 library, any one of which makes it
// a plug-in.
inline constexpr std::array<std::string_view, 3> vst2_dll_entry_names{"VSTPluginMain", "main", "VSTMain"};

// Upper bound of the section table the test reads: a larger one is no
// library a linker writes, and its file no plug-in.
inline constexpr std::uint64_t max_pe_section_table_bytes = 1u << 20;

// Whether the file is a Windows DLL (PE32 or PE32+, any machine) whose export
// table names one of vst2_dll_entry_names for a function: a VST2 plug-in.
// Reads the DOS and PE headers and the section table, then looks each name
// up in the export table's sorted name list by halving, as the system's
// loader does: a few dozen small reads, whatever the file's size or what its
// tables declare. A table or name that lies outside its section or the
// file, an ordinal past the function table, a function at address 0, or a
// name list the halving does not find the name in, answers "not found".
// What cannot be read or makes no sense is no plug-in.
bool pe_exports_vst2_entry(const ReadAt& read);

// The same over bytes in memory (tests, fuzzing).
bool pe_exports_vst2_entry(std::string_view file);

} // namespace vireloup
