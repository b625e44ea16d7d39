#include "c_library.hpp"
#include "inventory/elf_rules.hpp"
#include "inventory/shared_object_test.hpp"
#include "temp_tree.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vireloup {
namespace {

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
            if (auto bytes = testing::build_c_library(tree->path(name + ".so"), source)) {
                libraries[name] = std::move(*bytes);
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
        libraries.clear();
    }
    void SetUp() override
    {
        if (libraries.size() != 7) {
            GTEST_SKIP() << "no C compiler to build the test libraries";
        }
    }

    static TempTree* tree;
    static std::map<std::string, std::string> libraries;
};

TempTree* ElfTest::tree = nullptr;
std::map<std::string, std::string> ElfTest::libraries;

TEST_F(ElfTest, OnlyAnExportedEntryFunctionMakesAPlugin)
{
    const ElfKind host = host_elf_kind();
    EXPECT_TRUE(exports_vst2_entry(libraries["vst"], host));
    EXPECT_TRUE(exports_vst2_entry(libraries["main"], host));
    for (const char* name : {"nothing", "imports", "data", "domain", "hidden"}) {
        EXPECT_FALSE(exports_vst2_entry(libraries[name], host)) << name;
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
    EXPECT_EQ(reads, 4U); // file header, section headers, strings, symbols
    EXPECT_LT(requested, vst.size() / 2);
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
