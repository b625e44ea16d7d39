#include "inventory/elf_rules.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vireloup {

namespace {

constexpr std::uint16_t elf_type_shared = 3; // ET_DYN
constexpr std::uint32_t section_dynsym = 11; // SHT_DYNSYM
constexpr unsigned char symbol_function = 2; // STT_FUNC
constexpr unsigned char symbol_ifunc = 10;   // STT_GNU_IFUNC
constexpr unsigned char bind_global = 1;
constexpr unsigned char bind_weak = 2;
constexpr unsigned char bind_unique = 10; // STB_GNU_UNIQUE
constexpr unsigned char visibility_default = 0;
constexpr unsigned char visibility_protected = 3;

// Field offsets of the two ELF classes.
struct Layout {
    std::size_t header_size;
    std::size_t shoff, shentsize, shnum;
    std::size_t section_size;
    std::size_t sh_type, sh_offset, sh_size, sh_link, sh_entsize;
    std::size_t symbol_size;
    std::size_t st_name, st_info, st_other, st_shndx;
    std::size_t word; // size of an address or offset field
};

constexpr Layout layout64{64, 40, 58, 60, 64, 4, 24, 32, 40, 56, 24, 0, 4, 5, 6, 8};
constexpr Layout layout32{52, 32, 46, 48, 40, 4, 16, 20, 24, 36, 16, 0, 12, 13, 14, 4};

class Decoder {
public:
    explicit Decoder(bool little_endian) : little_(little_endian) {}

    [[nodiscard]] std::uint64_t number(std::string_view bytes, std::size_t at, std::size_t size) const
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[little_ ? at + size - 1 - i : at + i]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    bool little_;
};

std::optional<std::string> read_exactly(const ReadAt& read, std::uint64_t offset, std::uint64_t size)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (read(offset, std::span<char>(bytes.data(), bytes.size())) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

struct Section {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t link = 0;
    std::uint64_t entsize = 0;
};

// The offsets in `strings` at which one of the entry names starts; a name
// may share its end with a longer one ("main" in "domain").
std::vector<std::uint64_t> entry_name_offsets(std::string_view strings)
{
    std::vector<std::uint64_t> offsets;
    for (const std::string_view name : {std::string_view("VSTPluginMain"), std::string_view("main")}) {
        const std::string terminated = std::string(name) + '\0';
        for (std::size_t at = strings.find(terminated); at != std::string_view::npos;
             at = strings.find(terminated, at + 1)) {
            offsets.push_back(at);
        }
    }
    std::ranges::sort(offsets);
    return offsets;
}

bool is_exported_function(std::string_view symbol, const Layout& layout, const Decoder& decode)
{
    const auto info = static_cast<unsigned char>(symbol[layout.st_info]);
    const auto other = static_cast<unsigned char>(symbol[layout.st_other]);
    const unsigned char type = info & 0x0f;
    const unsigned char bind = info >> 4;
    const unsigned char visibility = other & 0x03;
    return (type == symbol_function || type == symbol_ifunc) &&
           (bind == bind_global || bind == bind_weak || bind == bind_unique) &&
           (visibility == visibility_default || visibility == visibility_protected) &&
           decode.number(symbol, layout.st_shndx, 2) != 0;
}

} // namespace

ElfKind host_elf_kind() noexcept
{
    ElfKind kind;
    kind.wide = sizeof(void*) == 8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    kind.little_endian = false;
#endif
#if defined(__x86_64__) || defined(_M_X64)
    kind.machine = 62;
#elif defined(__aarch64__) || defined(_M_ARM64)
    kind.machine = 183;
#elif defined(__i386__) || defined(_M_IX86)
    kind.machine = 3;
#elif defined(__arm__)
    kind.machine = 40;
#elif defined(__riscv)
    kind.machine = 243;
#elif defined(__powerpc64__)
    kind.machine = 21;
#else
    kind.machine = 0;
#endif
    return kind;
}

bool exports_vst2_entry(const ReadAt& read, ElfKind kind)
{
    const Layout& layout = kind.wide ? layout64 : layout32;
    const Decoder decode(kind.little_endian);

    const std::optional<std::string> header = read_exactly(read, 0, layout.header_size);
    if (!header ||
        !header->starts_with("\x7f"
                             "ELF") ||
        (*header)[4] != (kind.wide ? 2 : 1) || (*header)[5] != (kind.little_endian ? 1 : 2) ||
        decode.number(*header, 16, 2) != elf_type_shared || decode.number(*header, 18, 2) != kind.machine) {
        return false;
    }
    const std::uint64_t shoff = decode.number(*header, layout.shoff, layout.word);
    const std::uint64_t shentsize = decode.number(*header, layout.shentsize, 2);
    const std::uint64_t shnum = decode.number(*header, layout.shnum, 2);
    if (shentsize < layout.section_size || shnum == 0 || shentsize * shnum > max_section_table_bytes) {
        return false;
    }
    const std::optional<std::string> table = read_exactly(read, shoff, shentsize * shnum);
    if (!table) {
        return false;
    }
    const auto section = [&](std::uint64_t index) {
        const std::string_view entry = std::string_view(*table).substr(index * shentsize, shentsize);
        return Section{decode.number(entry, layout.sh_offset, layout.word),
                       decode.number(entry, layout.sh_size, layout.word),
                       decode.number(entry, layout.sh_link, 4),
                       decode.number(entry, layout.sh_entsize, layout.word)};
    };
    std::optional<Section> symbols;
    for (std::uint64_t i = 0; i < shnum && !symbols; ++i) {
        const std::string_view entry = std::string_view(*table).substr(i * shentsize, shentsize);
        if (decode.number(entry, layout.sh_type, 4) == section_dynsym) {
            symbols = section(i);
        }
    }
    if (!symbols || symbols->link >= shnum || symbols->entsize < layout.symbol_size ||
        symbols->size > max_symbol_table_bytes) {
        return false;
    }
    const Section strings_section = section(symbols->link);
    if (strings_section.size > max_symbol_table_bytes) {
        return false;
    }
    const std::optional<std::string> strings =
        read_exactly(read, strings_section.offset, strings_section.size);
    if (!strings) {
        return false;
    }
    const std::vector<std::uint64_t> wanted = entry_name_offsets(*strings);
    if (wanted.empty()) {
        return false;
    }
    const std::optional<std::string> table_bytes = read_exactly(read, symbols->offset, symbols->size);
    if (!table_bytes) {
        return false;
    }
    for (std::uint64_t at = 0; at + symbols->entsize <= table_bytes->size(); at += symbols->entsize) {
        const std::string_view symbol = std::string_view(*table_bytes).substr(at, symbols->entsize);
        const std::uint64_t name = decode.number(symbol, layout.st_name, 4);
        if (std::ranges::binary_search(wanted, name) && is_exported_function(symbol, layout, decode)) {
            return true;
        }
    }
    return false;
}

bool exports_vst2_entry(std::string_view file, ElfKind kind)
{
    const ReadAt read = [file](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
        if (offset >= file.size()) {
            return 0;
        }
        const std::size_t count = std::min<std::uint64_t>(buffer.size(), file.size() - offset);
        std::memcpy(buffer.data(), file.data() + offset, count);
        return count;
    };
    return exports_vst2_entry(read, kind);
}

} // namespace vireloup
