#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vireloup::testing {

// What a crafted DLL holds, and the faults a test puts in it.
struct CraftedPe {
    std::vector<std::string> names{"VSTPluginMain"}; // exported, in table order
    bool wide = true;                                // PE32+ (else PE32)
    bool dll = true;                                 // IMAGE_FILE_DLL set
    std::uint32_t function_rva = 0x2000;             // of every export
    std::uint32_t ordinal_shift = 0;                 // added to every name's ordinal
    std::int64_t name_count_shift = 0;               // added to NumberOfNames
    std::uint32_t export_rva_shift = 0;              // added to the export directory's address
    std::uint32_t sections = 1;                      // NumberOfSections (one is written)
};

// A DLL of one section (".edata", at address 0x1000, file offset 0x200)
// holding the export table: directory, function addresses, name addresses,
// ordinals, names.
std::string crafted_pe(const CraftedPe& pe = {});

} // namespace vireloup::testing
