#pragma once

#include "inventory/elf_rules.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup::testing {

// One section of a crafted object.
struct CraftedSection {
    std::uint32_t type = 0; // sh_type
    std::string bytes;      // what the file holds of it
    std::uint64_t size = 0; // sh_size; 0: bytes.size(). Larger: the rest reads as zeros
    std::uint32_t link = 0; // sh_link
    std::uint64_t entsize = 0;
};

// A 64-bit little-endian shared object for `machine`: the ELF header, then
// the section headers (a null one, then `sections` in order, index 1 on),
// then the sections' bytes in the same order. A section declared larger than
// its bytes runs into the next one, or past the end of the file when last.
std::string crafted_elf(const std::vector<CraftedSection>& sections, std::uint16_t machine);

// The GNU hash of a name, as the dynamic linker computes it.
std::uint32_t gnu_name_hash(std::string_view name);

// A little-endian word of `size` bytes.
std::string le(std::uint64_t value, std::size_t size);

// A reader of `bytes` as the start of a file of `file_size` bytes (zeros past
// them), adding up in `requested` the bytes asked for.
ReadAt counting_reader(const std::string& bytes, std::uint64_t file_size, std::uint64_t& requested);

} // namespace vireloup::testing
