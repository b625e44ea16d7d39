#include "crafted_elf.hpp"

#include <algorithm>
#include <cstring>

namespace vireloup::testing {

std::string le(std::uint64_t value, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += i < 8 ? static_cast<char>((value >> (8 * i)) & 0xff) : '\0';
    }
    return bytes;
}

std::string crafted_elf(const std::vector<CraftedSection>& sections, std::uint16_t machine)
{
    constexpr std::size_t header_size = 64;
    constexpr std::size_t section_header_size = 64;
    const std::size_t count = sections.size() + 1;

    std::string elf("\x7f"
                    "ELF\x02\x01\x01",
                    7);
    elf.resize(16, '\0');
    elf += le(3, 2);       // e_type: a shared object
    elf += le(machine, 2); // e_machine
    elf += le(1, 4);       // e_version
    elf += le(0, 8);       // e_entry
    elf += le(0, 8);       // e_phoff
    elf += le(header_size, 8);
    elf += le(0, 4);                   // e_flags
    elf += le(header_size, 2);         // e_ehsize
    elf += le(0, 2) + le(0, 2);        // e_phentsize, e_phnum
    elf += le(section_header_size, 2); // e_shentsize
    elf += le(count, 2);               // e_shnum
    elf += le(0, 2);                   // e_shstrndx

    elf.append(section_header_size, '\0'); // the null section
    std::uint64_t offset = header_size + count * section_header_size;
    for (const CraftedSection& section : sections) {
        elf += le(0, 4) + le(section.type, 4) + le(0, 8) + le(0, 8); // name, type, flags, addr
        elf += le(offset, 8);
        elf += le(section.size != 0 ? section.size : section.bytes.size(), 8);
        elf += le(section.link, 4) + le(0, 4) + le(8, 8) + le(section.entsize, 8);
        offset += section.bytes.size();
    }
    for (const CraftedSection& section : sections) {
        elf += section.bytes;
    }
    return elf;
}

std::uint32_t gnu_name_hash(std::string_view name)
{
    std::uint32_t h = 5381;
    for (const char c : name) {
        h = h * 33 + static_cast<unsigned char>(c);
    }
    return h;
}

ReadAt counting_reader(const std::string& bytes, std::uint64_t file_size, std::uint64_t& requested)
{
    return [&bytes, file_size, &requested](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
        requested += buffer.size();
        if (offset >= file_size) {
            return 0;
        }
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), file_size - offset));
        std::memset(buffer.data(), 0, count);
        if (offset < bytes.size()) {
            std::memcpy(buffer.data(), bytes.data() + offset,
                        std::min<std::size_t>(count, bytes.size() - static_cast<std::size_t>(offset)));
        }
        return count;
    };
}

} // namespace vireloup::testing
