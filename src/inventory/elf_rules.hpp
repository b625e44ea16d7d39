#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vireloup {

// The kind of ELF object a system loads: word size, byte order, machine.
struct ElfKind {
    bool wide = true; // 64-bit objects
    bool little_endian = true;
    std::uint16_t machine = 62; // e_machine: 62 is x86-64
    friend bool operator==(const ElfKind&, const ElfKind&) = default;
};

// The kind of the system this program was built for.
ElfKind host_elf_kind() noexcept;

// Reads up to buffer.size() bytes at `offset` of one opened file and returns
// how many it got: fewer at the end of the file or on a failure.
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::span<char> buffer)>;

// A ReadAt over bytes in memory, which must outlive it (tests, fuzzing).
ReadAt read_from_memory(std::string_view file);

// Exactly `size` bytes at `offset`, or nothing when the file holds fewer.
std::optional<std::string> read_exactly(const ReadAt& read, std::uint64_t offset, std::uint64_t size);

// Upper bounds of what the VST2 test reads: a table larger than these is not
// read, and its object counts as no plug-in.
inline constexpr std::uint64_t max_section_table_bytes = 1u << 20;
inline constexpr std::uint64_t max_symbol_table_bytes = 16u << 20;
// A linker sizes a hash table so that each chain holds a few symbols; a
// chain longer than this is no real table, and its object no plug-in.
inline constexpr std::uint64_t max_chain_links = 256;

// Whether the object is a shared object of `kind` whose dynamic symbol table
// exports a function VSTPluginMain or main: a VST2 plug-in. Reads the file
// header and the section headers, then looks both names up in the symbols'
// hash table (GNU's, else System V's) with a few small reads each: a few
// kilobytes in all, whatever the object's size or what its tables declare:
// a table that does not fit its section or the file, or a chain that does
// not end, loops or runs past the symbols, answers "not found" at once. Only an object without a hash
// table has its dynamic string table read whole, and then its symbol table
// when the strings hold one of the names. What cannot be read or makes no
// sense is no plug-in.
bool exports_vst2_entry(const ReadAt& read, ElfKind kind);

// The same over bytes in memory (tests, fuzzing).
bool exports_vst2_entry(std::string_view file, ElfKind kind);

} // namespace vireloup
