#include "inventory/elf_rules.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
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

struct Section {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t link = 0;
    std::uint64_t entsize = 0;
};

// Whether the section's bytes lie in the file: its last byte can be read.
// What the tables declare is bounded by what the file holds.
bool within_file(const ReadAt& read, const Section& section)
{
    if (section.size == 0 || section.offset > std::numeric_limits<std::uint64_t>::max() - section.size) {
        return false;
    }
    char last = 0;
    return read(section.offset + section.size - 1, std::span<char>(&last, 1)) == 1;
}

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

constexpr std::uint32_t section_sysv_hash = 5;         // SHT_HASH
constexpr std::uint32_t section_gnu_hash = 0x6ffffff6; // SHT_GNU_HASH

std::uint32_t gnu_hash(std::string_view name)
{
    std::uint32_t h = 5381;
    for (const char c : name) {
        h = h * 33 + static_cast<unsigned char>(c);
    }
    return h;
}

std::uint32_t sysv_hash(std::string_view name)
{
    std::uint32_t h = 0;
    for (const char c : name) {
        h = (h << 4) + static_cast<unsigned char>(c);
        const std::uint32_t high = h & 0xf0000000U;
        h ^= high >> 24;
        h &= ~high;
    }
    return h;
}

// The dynamic symbols of one object, read piece by piece.
class Symbols {
public:
    Symbols(const ReadAt& read, const Layout& layout, const Decoder& decode, Section symbols, Section strings)
        : read_(read), layout_(layout), decode_(decode), symbols_(symbols), strings_(strings)
    {
    }

    // Looks the name up in a GNU hash table (.gnu.hash). A table that does
    // not fit its section, or a chain that runs past the symbols, the
    // section or max_chain_links links without its end mark, is broken: the
    // name is not found.
    [[nodiscard]] bool find_gnu(const Section& hash, std::string_view name) const
    {
        const std::optional<std::string> head = piece(hash, 0, 16);
        if (!head) {
            return false;
        }
        const std::uint64_t buckets = number(*head, 0, 4);
        const std::uint64_t first_symbol = number(*head, 4, 4);
        const std::uint64_t bloom_words = number(*head, 8, 4);
        const std::uint64_t bloom_shift = number(*head, 12, 4);
        const std::uint64_t word = layout_.word;
        const std::uint64_t bits = word * 8;
        // The hash is 32 bits wide: a larger shift is no table a linker writes.
        if (buckets == 0 || bloom_words == 0 || bloom_shift >= 32) {
            return false;
        }
        const std::uint64_t buckets_at = 16 + bloom_words * word;
        const std::uint64_t chains_at = buckets_at + buckets * 4;
        if (chains_at > hash.size) {
            return false;
        }
        const std::uint32_t h = gnu_hash(name);
        // The Bloom filter rules most absent names out with one word.
        const std::optional<std::string> bloom = piece(hash, 16 + ((h / bits) % bloom_words) * word, word);
        if (!bloom) {
            return false;
        }
        const std::uint64_t mask =
            (std::uint64_t{1} << (h % bits)) | (std::uint64_t{1} << ((h >> bloom_shift) % bits));
        if ((number(*bloom, 0, word) & mask) != mask) {
            return false;
        }
        const std::optional<std::string> bucket = piece(hash, buckets_at + (h % buckets) * 4, 4);
        if (!bucket) {
            return false;
        }
        // Each link stands for one symbol, in the table's order, from the
        // bucket's first.
        const std::uint64_t start = number(*bucket, 0, 4);
        const std::uint64_t chain_words = (hash.size - chains_at) / 4;
        if (start < first_symbol || start >= count() || start - first_symbol >= chain_words) {
            return false; // an empty bucket, or one pointing past the tables
        }
        const std::uint64_t links =
            std::min({count() - start, chain_words - (start - first_symbol), max_chain_links});
        for (std::uint64_t index = start; index < start + links; ++index) {
            const std::optional<std::string> link = piece(hash, chains_at + (index - first_symbol) * 4, 4);
            if (!link) {
                return false;
            }
            const std::uint64_t other = number(*link, 0, 4);
            if ((other | 1) == (h | 1U) && exports(index, name)) {
                return true;
            }
            if ((other & 1) != 0) {
                return false; // the end of the chain
            }
        }
        return false;
    }

    // Looks the name up in a System V hash table (.hash). A table that does
    // not fit its section, or a chain that leaves the symbols, comes back to
    // a symbol it passed or runs past max_chain_links links, is broken: the
    // name is not found.
    [[nodiscard]] bool find_sysv(const Section& hash, std::string_view name) const
    {
        const std::optional<std::string> head = piece(hash, 0, 8);
        if (!head) {
            return false;
        }
        const std::uint64_t buckets = number(*head, 0, 4);
        const std::uint64_t chains = number(*head, 4, 4);
        if (buckets == 0 || 8 + (buckets + chains) * 4 > hash.size) {
            return false;
        }
        std::optional<std::string> link = piece(hash, 8 + (sysv_hash(name) % buckets) * 4, 4);
        const std::uint64_t symbols = std::min(chains, count());
        std::vector<std::uint64_t> passed;
        while (link) {
            const std::uint64_t index = number(*link, 0, 4);
            if (index == 0) {
                return false; // the end of the chain
            }
            if (index >= symbols || passed.size() == max_chain_links ||
                std::ranges::find(passed, index) != passed.end()) {
                return false;
            }
            if (exports(index, name)) {
                return true;
            }
            passed.push_back(index);
            link = piece(hash, 8 + (buckets + index) * 4, 4);
        }
        return false;
    }

    // Without a hash table: the string table, then (only when it holds one
    // of the names) the symbol table, each read whole.
    [[nodiscard]] bool find_by_reading_all() const
    {
        if (symbols_.size > max_symbol_table_bytes || strings_.size > max_symbol_table_bytes) {
            return false;
        }
        const std::optional<std::string> strings = read_exactly(read_, strings_.offset, strings_.size);
        if (!strings) {
            return false;
        }
        const std::vector<std::uint64_t> wanted = entry_name_offsets(*strings);
        if (wanted.empty()) {
            return false;
        }
        const std::optional<std::string> table = read_exactly(read_, symbols_.offset, symbols_.size);
        if (!table) {
            return false;
        }
        for (std::uint64_t at = 0; at + symbols_.entsize <= table->size(); at += symbols_.entsize) {
            const std::string_view symbol = std::string_view(*table).substr(at, symbols_.entsize);
            const std::uint64_t name = number(symbol, layout_.st_name, 4);
            if (std::ranges::binary_search(wanted, name) && is_exported_function(symbol, layout_, decode_)) {
                return true;
            }
        }
        return false;
    }

private:
    [[nodiscard]] std::uint64_t number(std::string_view bytes, std::size_t at, std::size_t size) const
    {
        return decode_.number(bytes, at, size);
    }

    [[nodiscard]] std::uint64_t count() const { return symbols_.size / symbols_.entsize; }

    // `size` bytes at `offset` within the section, or nothing past its end.
    [[nodiscard]] std::optional<std::string> piece(const Section& section, std::uint64_t offset,
                                                   std::uint64_t size) const
    {
        if (offset > section.size || size > section.size - offset) {
            return std::nullopt;
        }
        return read_exactly(read_, section.offset + offset, size);
    }

    // Whether symbol `index` is `name`, exported as a function.
    [[nodiscard]] bool exports(std::uint64_t index, std::string_view name) const
    {
        const std::optional<std::string> symbol =
            piece(symbols_, index * symbols_.entsize, layout_.symbol_size);
        if (!symbol || !is_exported_function(*symbol, layout_, decode_)) {
            return false;
        }
        const std::optional<std::string> text =
            piece(strings_, number(*symbol, layout_.st_name, 4), name.size() + 1);
        return text && text->starts_with(name) && text->back() == '\0';
    }

    const ReadAt& read_;
    const Layout& layout_;
    const Decoder& decode_;
    Section symbols_;
    Section strings_;
};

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
    const auto entry = [&](std::uint64_t index) {
        return std::string_view(*table).substr(index * shentsize, shentsize);
    };
    const auto section = [&](std::uint64_t index) {
        return Section{decode.number(entry(index), layout.sh_offset, layout.word),
                       decode.number(entry(index), layout.sh_size, layout.word),
                       decode.number(entry(index), layout.sh_link, 4),
                       decode.number(entry(index), layout.sh_entsize, layout.word)};
    };
    std::optional<std::uint64_t> symbols_index;
    for (std::uint64_t i = 0; i < shnum && !symbols_index; ++i) {
        if (decode.number(entry(i), layout.sh_type, 4) == section_dynsym) {
            symbols_index = i;
        }
    }
    if (!symbols_index) {
        return false;
    }
    const Section symbols = section(*symbols_index);
    if (symbols.link >= shnum || symbols.entsize < layout.symbol_size) {
        return false;
    }
    if (!within_file(read, symbols)) {
        return false;
    }
    const Symbols table_of{read, layout, decode, symbols, section(symbols.link)};

    // The hash table of the symbols, GNU's first, answers for each name with
    // a few small reads; without one, the whole tables are read.
    for (const std::uint32_t type : {section_gnu_hash, section_sysv_hash}) {
        for (std::uint64_t i = 0; i < shnum; ++i) {
            if (decode.number(entry(i), layout.sh_type, 4) != type || section(i).link != *symbols_index) {
                continue;
            }
            const Section hash = section(i);
            if (!within_file(read, hash)) {
                return false;
            }
            const auto lookup = [&](std::string_view name) {
                return type == section_gnu_hash ? table_of.find_gnu(hash, name)
                                                : table_of.find_sysv(hash, name);
            };
            return lookup("VSTPluginMain") || lookup("main");
        }
    }
    return table_of.find_by_reading_all();
}

std::optional<std::string> read_exactly(const ReadAt& read, std::uint64_t offset, std::uint64_t size)
{
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (read(offset, std::span<char>(bytes.data(), bytes.size())) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

ReadAt read_from_memory(std::string_view file)
{
    return [file](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
        if (offset >= file.size()) {
            return 0;
        }
        const std::size_t count = std::min<std::uint64_t>(buffer.size(), file.size() - offset);
        std::memcpy(buffer.data(), file.data() + offset, count);
        return count;
    };
}

bool exports_vst2_entry(std::string_view file, ElfKind kind)
{
    return exports_vst2_entry(read_from_memory(file), kind);
}

} // namespace vireloup
