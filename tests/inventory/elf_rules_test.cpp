#include "c_library.hpp"
#include "crafted_elf.hpp"
#include "inventory/elf_rules.hpp"
#include "inventory/shared_object_test.hpp"
#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vireloup {
namespace {

using testing::CraftedSection;
using testing::le;
using testing::TempTree;

// Libraries built once for all cases of this file.
class ElfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tree = new TempTree;
        const std::map<std::string, std::string> sources{
            {"vst", "void *VSTPluginMain(void *host) { return host; }\n"},
            {"main", "int main(void) { return 0; }\n"},
            {"nothing", "static int hidden(void) { return 1; } int (*keep)(void) = hidden;\n"},
            // Names the entry point without defining it: an import, no export.
            {"imports",
             "extern void *VSTPluginMain(void *); void *call(void) { return VSTPluginMain(0); }\n"},
            {"data", "int VSTPluginMain = 1;\n"},
            // "main" only as the end of a longer name.
            {"domain", "int domain(void) { return 2; }\n"},
            {"hidden", "__attribute__((visibility(\"hidden\"))) void *VSTPluginMain(void *h) { return h; }\n"
                       "void *other(void *h) { return VSTPluginMain(h); }\n"},
        };
        for (const auto& [name, source] : sources) {
            if (auto bytes =
                    testing::build_c_library(tree->path(name + ".so"), source, "-Wl,--hash-style=gnu")) {
                libraries[name] = std::move(*bytes);
            }
            if (auto bytes = testing::build_c_library(tree->path(name + "-sysv.so"), source,
                                                      "-Wl,--hash-style=sysv")) {
                sysv_libraries[name] = std::move(*bytes);
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
        libraries.clear();
        sysv_libraries.clear();
    }
    void SetUp() override
    {
        if (libraries.size() != 7 || sysv_libraries.size() != 7) {
            GTEST_SKIP() << "no C compiler to build the test libraries";
        }
    }

    static TempTree* tree;
    static std::map<std::string, std::string> libraries;      // with a GNU hash table
    static std::map<std::string, std::string> sysv_libraries; // with a System V hash table
};

TempTree* ElfTest::tree = nullptr;
std::map<std::string, std::string> ElfTest::libraries;
std::map<std::string, std::string> ElfTest::sysv_libraries;

// The object with its hash tables made into plain data, so that its symbols
// can only be found by reading the tables whole (64-bit little-endian only).
std::string without_hash_tables(std::string object)
{
    const auto number = [&object](std::size_t at, std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = size; i-- > 0;) {
            value = (value << 8) | static_cast<unsigned char>(object[at + i]);
        }
        return value;
    };
    const std::uint64_t shoff = number(40, 8);
    for (std::uint64_t i = 0; i < number(60, 2); ++i) {
        const std::size_t type_at = shoff + i * number(58, 2) + 4;
        const std::uint64_t type = number(type_at, 4);
        if (type == 5 || type == 0x6ffffff6) {
            object[type_at] = 1; // SHT_PROGBITS
            object[type_at + 1] = object[type_at + 2] = object[type_at + 3] = 0;
        }
    }
    return object;
}

TEST_F(ElfTest, OnlyAnExportedEntryFunctionMakesAPlugin)
{
    const ElfKind host = host_elf_kind();
    if (!host.wide || !host.little_endian) {
        GTEST_SKIP() << "the tables are rewritten for 64-bit little-endian objects only";
    }
    // Looked up through either hash table, or found by reading the tables whole.
    for (const char* style : {"gnu", "sysv", "no hash table"}) {
        for (const auto& [name, gnu] : libraries) {
            const std::string& object = std::string_view(style) == "sysv" ? sysv_libraries[name] : gnu;
            const std::string bytes =
                std::string_view(style) == "no hash table" ? without_hash_tables(object) : object;
            const bool plugin = name == "vst" || name == "main";
            EXPECT_EQ(exports_vst2_entry(bytes, host), plugin) << name << " with " << style;
        }
    }
}

TEST_F(ElfTest, AnotherKindOfObjectIsNoPlugin)
{
    const std::string& vst = libraries["vst"];
    ElfKind other_machine = host_elf_kind();
    other_machine.machine = other_machine.machine == 183 ? 62 : 183;
    EXPECT_FALSE(exports_vst2_entry(vst, other_machine));
    ElfKind other_order = host_elf_kind();
    other_order.little_endian = !other_order.little_endian;
    EXPECT_FALSE(exports_vst2_entry(vst, other_order));

    std::string narrow = vst; // the class byte of a 32-bit object
    narrow[4] = 1;
    EXPECT_FALSE(exports_vst2_entry(narrow, host_elf_kind()));
    std::string executable = vst; // e_type 2: an executable, not a shared object
    executable[16] = 2;
    executable[17] = 0;
    EXPECT_FALSE(exports_vst2_entry(executable, host_elf_kind()));
    EXPECT_FALSE(exports_vst2_entry(std::string_view("MZ not an ELF file at all"), host_elf_kind()));
}

TEST_F(ElfTest, ATruncatedObjectIsNoPlugin)
{
    const std::string& vst = libraries["vst"];
    for (const std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{20}, std::size_t{63},
                                   std::size_t{64}, vst.size() / 2, vst.size() - 1}) {
        EXPECT_FALSE(exports_vst2_entry(std::string_view(vst).substr(0, size), host_elf_kind())) << size;
    }
    // Any cut at all: never a crash, never a plug-in once the section headers
    // at the end are gone.
    for (const std::string& object : {vst, sysv_libraries["vst"]}) {
        for (std::size_t size = 0; size < object.size(); size += 7) {
            EXPECT_FALSE(exports_vst2_entry(std::string_view(object).substr(0, size), host_elf_kind()))
                << size;
        }
    }
}

TEST_F(ElfTest, ReadsTheHeadersAndTablesOnly)
{
    const std::string& vst = libraries["vst"];
    std::uint64_t requested = 0;
    std::uint64_t reads = 0;
    const ReadAt read = [&](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
        requested += buffer.size();
        ++reads;
        const std::size_t count =
            offset < vst.size() ? std::min<std::size_t>(buffer.size(), vst.size() - offset) : 0;
        std::memcpy(buffer.data(), vst.data() + offset, count);
        return count;
    };
    EXPECT_TRUE(exports_vst2_entry(read, host_elf_kind()));
    // File header and section headers, then a handful of small reads in the
    // hash table, the symbols and their names.
    EXPECT_LT(requested, 4096U);
    EXPECT_LT(reads, 16U);
}

// With thousands of exported names, the look-up still reads a few kilobytes;
// without the hash table it would read every name.
TEST_F(ElfTest, AManyNamedObjectIsJudgedFromAFewKilobytes)
{
    std::string source = "void *VSTPluginMain(void *host) { return host; }\n";
    for (int i = 0; i < 4000; ++i) {
        source += "int exported_function_with_a_long_name_" + std::to_string(i) + "(void) { return " +
                  std::to_string(i) + "; }\n";
    }
    const std::optional<std::string> object = testing::build_c_library(tree->path("many.so"), source);
    ASSERT_TRUE(object);
    for (const bool hashed : {true, false}) {
        const std::string bytes = hashed ? *object : without_hash_tables(*object);
        std::uint64_t requested = 0;
        const ReadAt read = [&](std::uint64_t offset, std::span<char> buffer) -> std::size_t {
            requested += buffer.size();
            const std::size_t count =
                offset < bytes.size() ? std::min<std::size_t>(buffer.size(), bytes.size() - offset) : 0;
            std::memcpy(buffer.data(), bytes.data() + offset, count);
            return count;
        };
        EXPECT_TRUE(exports_vst2_entry(read, host_elf_kind()));
        if (hashed) {
            EXPECT_LT(requested, 4096U);
        } else {
            EXPECT_GT(requested, 4000U * 40); // every name was read
        }
    }
}

// Objects crafted byte by byte: a symbol table of one function, found (or
// not) through a hash table whose words each case sets. Every case ends at
// once and reads a few kilobytes, whatever the file's size or what its tables
// declare; the broken ones are no plug-in.
struct HashCase {
    const char* what;
    CraftedSection hash;
    bool exported = true;        // symbol 1 is an exported VSTPluginMain, else an import
    std::uint64_t file_size = 0; // 0: the crafted bytes; larger: zeros after them
    bool plugin = false;
};

constexpr std::uint32_t type_dynsym = 11;
constexpr std::uint32_t type_dynstr = 3;
constexpr std::uint32_t type_sysv_hash = 5;
constexpr std::uint32_t type_gnu_hash = 0x6ffffff6;

// One bucket, symbols from 1 on, one Bloom word with every bit set.
CraftedSection gnu_hash_table(std::uint32_t bloom_shift, std::uint32_t first_link, std::uint64_t size = 0)
{
    return {type_gnu_hash,
            le(1, 4) + le(1, 4) + le(1, 4) + le(bloom_shift, 4) + le(~0ULL, 8) + le(1, 4) + le(first_link, 4),
            size, 1, 4};
}

CraftedSection sysv_hash_table(std::uint32_t buckets, std::uint32_t chains,
                               const std::vector<std::uint32_t>& words)
{
    std::string bytes = le(buckets, 4) + le(chains, 4);
    for (const std::uint32_t word : words) {
        bytes += le(word, 4);
    }
    return {type_sysv_hash, bytes, 0, 1, 4};
}

TEST(CraftedElfTest, BrokenHashTablesEndAtOnceAsNoPlugin)
{
    const ElfKind host = host_elf_kind();
    if (!host.wide || !host.little_endian) {
        GTEST_SKIP() << "the objects are crafted 64-bit little-endian";
    }
    const std::uint32_t end_of_chain = testing::gnu_name_hash("VSTPluginMain") | 1U;
    constexpr std::uint64_t ten_gigabytes = std::uint64_t{10} << 30;
    const std::vector<HashCase> cases{
        {"a sound GNU table", gnu_hash_table(6, end_of_chain), true, 0, true},
        {"GNU: a Bloom shift of 32", gnu_hash_table(32, end_of_chain)},
        {"GNU: a Bloom shift of 2^32 - 1", gnu_hash_table(0xffffffffU, end_of_chain)},
        {"GNU: the table runs past the end of the file", gnu_hash_table(6, end_of_chain, 4096)},
        // The chain's links are zeros to the end of a 10 GB object whose
        // symbol table declares hundreds of millions of symbols.
        {"GNU: a chain without its end mark", gnu_hash_table(6, 0, ten_gigabytes), false, ten_gigabytes},
        {"a sound System V table", sysv_hash_table(1, 2, {1, 0, 0}), true, 0, true},
        // nchain 2^32 - 1 and a chain from symbol 1 back to itself, in 2 KB.
        {"System V: the chains do not fit the table", sysv_hash_table(1, 0xffffffffU, {1, 0, 1}), false},
        {"System V: a chain back to itself", sysv_hash_table(1, 2, {1, 0, 1}), false},
    };
    for (const HashCase& c : cases) {
        // Symbol 0 is the null symbol; symbol 1 is a global function or an import.
        std::string symbols(24, '\0');
        symbols += le(1, 4) + "\x12" + std::string(1, '\0') + le(c.exported ? 1 : 0, 2) + le(0, 16);
        const bool huge = c.file_size != 0;
        std::vector<CraftedSection> sections{
            {type_dynsym, symbols, 0, 2, 24},
            {type_dynstr, std::string("\0VSTPluginMain\0main\0", 20)},
            c.hash,
        };
        if (huge) { // the symbol table, and the hash table after it, run to the end of the file
            const std::uint64_t symbols_at = 64 + 4 * 64;
            sections[0].size = c.file_size - symbols_at;
            sections[2].size = c.file_size - symbols_at - symbols.size() - sections[1].bytes.size();
        }
        const std::string object = testing::crafted_elf(sections, host.machine);
        std::uint64_t requested = 0;
        EXPECT_EQ(exports_vst2_entry(
                      testing::counting_reader(object, huge ? c.file_size : object.size(), requested), host),
                  c.plugin)
            << c.what;
        EXPECT_LT(requested, 4096U) << c.what;
    }
}

TEST_F(ElfTest, OnlyRegularFilesAreOpenedAsPlugins)
{
    EXPECT_TRUE(is_vst2_shared_object(tree->path("vst.so")));
    EXPECT_FALSE(is_vst2_shared_object(tree->path("nothing.so")));
    EXPECT_FALSE(is_vst2_shared_object(tree->fifo("pipe.so"))); // must not wait for a writer
    EXPECT_FALSE(is_vst2_shared_object(tree->folder("folder.so")));
    EXPECT_FALSE(is_vst2_shared_object(tree->path("missing.so")));
    EXPECT_TRUE(is_vst2_shared_object(tree->symlink("link.so", tree->path("vst.so"))));
}

} // namespace
} // namespace vireloup
