#include "crafted_pe.hpp"

namespace vireloup::testing {

namespace {

std::string le_bytes(std::uint64_t value, std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += i < 8 ? static_cast<char>((value >> (8 * i)) & 0xff) : '\0';
    }
    return bytes;
}

} // namespace

std::string crafted_pe(const CraftedPe& pe)
{
    constexpr std::uint32_t section_rva = 0x1000;
    constexpr std::uint32_t section_offset = 0x200;
    const std::uint32_t count = static_cast<std::uint32_t>(pe.names.size());

    // The section: the directory, then the three tables, then the names.
    const std::uint32_t functions_at = section_rva + 40;
    const std::uint32_t names_at = functions_at + 4 * count;
    const std::uint32_t ordinals_at = names_at + 4 * count;
    const std::uint32_t strings_at = ordinals_at + 2 * count;
    std::string functions;
    std::string name_table;
    std::string ordinals;
    std::string strings;
    for (std::uint32_t i = 0; i < count; ++i) {
        functions += le_bytes(pe.function_rva + (pe.function_rva == 0 ? 0 : i * 16), 4);
        name_table += le_bytes(strings_at + strings.size(), 4);
        ordinals += le_bytes(i + pe.ordinal_shift, 2);
        strings += pe.names[i];
        strings += '\0';
    }
    std::string section = le_bytes(0, 12);      // characteristics, time stamp, versions
    section += le_bytes(0, 4) + le_bytes(1, 4); // name, ordinal base
    section += le_bytes(count, 4);              // NumberOfFunctions
    section += le_bytes(static_cast<std::uint32_t>(count + pe.name_count_shift), 4);
    section += le_bytes(functions_at, 4) + le_bytes(names_at, 4) + le_bytes(ordinals_at, 4);
    section += functions + name_table + ordinals + strings;

    const std::size_t optional_size = pe.wide ? 240 : 224;
    std::string file("MZ");
    file.resize(0x3c, '\0');
    file += le_bytes(0x40, 4); // e_lfanew
    file += std::string("PE\0\0", 4);
    file += le_bytes(pe.wide ? 0x8664 : 0x14c, 2);
    file += le_bytes(pe.sections, 2);
    file += le_bytes(0, 12);
    file += le_bytes(optional_size, 2);
    file += le_bytes(0x0002 | (pe.dll ? 0x2000 : 0), 2);

    std::string optional(optional_size, '\0');
    optional.replace(0, 2, le_bytes(pe.wide ? 0x20b : 0x10b, 2));
    optional.replace(60, 4, le_bytes(section_offset, 4)); // SizeOfHeaders
    const std::size_t directories = pe.wide ? 112 : 96;
    optional.replace(directories - 4, 4, le_bytes(16, 4)); // NumberOfRvaAndSizes
    optional.replace(directories, 4, le_bytes(section_rva + pe.export_rva_shift, 4));
    optional.replace(directories + 4, 4, le_bytes(section.size(), 4));
    file += optional;

    file += std::string(".edata\0\0", 8);
    file += le_bytes(section.size(), 4) + le_bytes(section_rva, 4); // virtual size, address
    file += le_bytes(section.size(), 4) + le_bytes(section_offset, 4);
    file += le_bytes(0, 16);
    file.resize(section_offset, '\0');
    file += section;
    return file;
}

} // namespace vireloup::testing
