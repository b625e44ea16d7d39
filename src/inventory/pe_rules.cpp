#include "inventory/pe_rules.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vireloup {

namespace {

constexpr std::size_t dos_header_size = 64;
constexpr std::size_t pe_offset_field = 0x3c; // e_lfanew
constexpr std::size_t file_header_size = 24;  // "PE\0\0" and the COFF header
constexpr std::size_t section_header_size = 40;
constexpr std::size_t export_directory_size = 40;
constexpr std::uint64_t characteristic_dll = 0x2000; // IMAGE_FILE_DLL
constexpr std::uint64_t magic_pe32 = 0x10b;
constexpr std::uint64_t magic_pe32_plus = 0x20b;

std::uint64_t le_number(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = size; i > 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

// Where the bytes of one address range of the loaded image lie in the file.
struct Mapping {
    std::uint64_t address = 0; // relative virtual address
    std::uint64_t size = 0;    // bytes the file holds from there
    std::uint64_t offset = 0;  // in the file
};

// The image's address space as the file holds it: the headers, then each
// section's raw data.
class Image {
public:
    Image(const ReadAt& read, std::vector<Mapping> mappings) : read_(read), mappings_(std::move(mappings)) {}

    // `size` bytes at address `rva`, all inside one mapping, or nothing.
    [[nodiscard]] std::optional<std::string> bytes(std::uint64_t rva, std::uint64_t size) const
    {
        for (const Mapping& mapping : mappings_) {
            if (rva >= mapping.address && rva - mapping.address < mapping.size &&
                size <= mapping.size - (rva - mapping.address)) {
                return read_exactly(read_, mapping.offset + (rva - mapping.address), size);
            }
        }
        return std::nullopt;
    }

    // Up to `size` bytes from `rva` on, fewer where its mapping ends.
    [[nodiscard]] std::optional<std::string> prefix(std::uint64_t rva, std::uint64_t size) const
    {
        for (const Mapping& mapping : mappings_) {
            if (rva >= mapping.address && rva - mapping.address < mapping.size) {
                const std::uint64_t left = mapping.size - (rva - mapping.address);
                return read_exactly(read_, mapping.offset + (rva - mapping.address), std::min(size, left));
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] std::optional<std::uint64_t> number(std::uint64_t rva, std::size_t size) const
    {
        const std::optional<std::string> field = bytes(rva, size);
        if (!field) {
            return std::nullopt;
        }
        return le_number(*field, 0, size);
    }

private:
    const ReadAt& read_;
    std::vector<Mapping> mappings_;
};

// How the name at `rva` sorts against `wanted`, as strcmp does: below 0,
// 0 or above. Nothing when the name runs out of its mapping first.
std::optional<int> compare_name(const Image& image, std::uint64_t rva, std::string_view wanted)
{
    const std::optional<std::string> name = image.prefix(rva, wanted.size() + 1);
    if (!name) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i <= wanted.size(); ++i) {
        if (i == name->size()) {
            return std::nullopt;
        }
        const auto have = static_cast<unsigned char>((*name)[i]);
        const auto want = i < wanted.size() ? static_cast<unsigned char>(wanted[i]) : 0U;
        if (have != want) {
            return have < want ? -1 : 1;
        }
    }
    return 0;
}

struct ExportTable {
    std::uint64_t functions = 0;   // NumberOfFunctions
    std::uint64_t names = 0;       // NumberOfNames
    std::uint64_t function_at = 0; // AddressOfFunctions
    std::uint64_t name_at = 0;     // AddressOfNames
    std::uint64_t ordinal_at = 0;  // AddressOfNameOrdinals
};

// Whether the export table names `wanted` for a function. The names are
// sorted, so halving finds one in at most 33 steps.
bool exports(const Image& image, const ExportTable& table, std::string_view wanted)
{
    std::uint64_t low = 0;
    std::uint64_t high = table.names;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        const std::optional<std::uint64_t> name_rva = image.number(table.name_at + middle * 4, 4);
        if (!name_rva) {
            return false;
        }
        const std::optional<int> order = compare_name(image, *name_rva, wanted);
        if (!order) {
            return false;
        }
        if (*order < 0) {
            low = middle + 1;
        } else if (*order > 0) {
            high = middle;
        } else {
            const std::optional<std::uint64_t> ordinal = image.number(table.ordinal_at + middle * 2, 2);
            if (!ordinal || *ordinal >= table.functions) {
                return false;
            }
            const std::optional<std::uint64_t> function = image.number(table.function_at + *ordinal * 4, 4);
            return function && *function != 0;
        }
    }
    return false;
}

} // namespace

bool pe_exports_vst2_entry(const ReadAt& read)
{
    const std::optional<std::string> dos = read_exactly(read, 0, dos_header_size);
    if (!dos || !dos->starts_with("MZ")) {
        return false;
    }
    const std::uint64_t pe_at = le_number(*dos, pe_offset_field, 4);
    const std::optional<std::string> file_header = read_exactly(read, pe_at, file_header_size);
    if (!file_header || !file_header->starts_with(std::string_view("PE\0\0", 4))) {
        return false;
    }
    const std::uint64_t sections = le_number(*file_header, 6, 2);
    const std::uint64_t optional_size = le_number(*file_header, 20, 2);
    const std::uint64_t characteristics = le_number(*file_header, 22, 2);
    if ((characteristics & characteristic_dll) == 0 ||
        sections * section_header_size > max_pe_section_table_bytes) {
        return false;
    }
    const std::optional<std::string> optional = read_exactly(read, pe_at + file_header_size, optional_size);
    if (!optional || optional->size() < 2) {
        return false;
    }
    const std::uint64_t magic = le_number(*optional, 0, 2);
    if (magic != magic_pe32 && magic != magic_pe32_plus) {
        return false;
    }
    const std::size_t directories_at = magic == magic_pe32 ? 96 : 112;
    if (optional->size() < directories_at + 8 || le_number(*optional, directories_at - 4, 4) == 0) {
        return false; // no export directory
    }
    const std::uint64_t export_rva = le_number(*optional, directories_at, 4);
    const std::uint64_t headers_size = le_number(*optional, 60, 4);
    if (export_rva == 0) {
        return false;
    }

    std::vector<Mapping> mappings{{0, headers_size, 0}};
    const std::optional<std::string> table =
        read_exactly(read, pe_at + file_header_size + optional_size, sections * section_header_size);
    if (!table) {
        return false;
    }
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::string_view header = std::string_view(*table).substr(i * section_header_size);
        // The loader maps the raw data up to the section's virtual size.
        const std::uint64_t virtual_size = le_number(header, 8, 4);
        const std::uint64_t raw_size = le_number(header, 16, 4);
        mappings.push_back({le_number(header, 12, 4),
                            virtual_size == 0 ? raw_size : std::min(raw_size, virtual_size),
                            le_number(header, 20, 4)});
    }
    const Image image(read, std::move(mappings));
    const std::optional<std::string> directory = image.bytes(export_rva, export_directory_size);
    if (!directory) {
        return false;
    }
    const ExportTable exports_of{le_number(*directory, 20, 4), le_number(*directory, 24, 4),
                                 le_number(*directory, 28, 4), le_number(*directory, 32, 4),
                                 le_number(*directory, 36, 4)};
    return std::ranges::any_of(vst2_dll_entry_names,
                               [&](std::string_view name) { return exports(image, exports_of, name); });
}

bool pe_exports_vst2_entry(std::string_view file)
{
    return pe_exports_vst2_entry(read_from_memory(file));
}

} // namespace vireloup
