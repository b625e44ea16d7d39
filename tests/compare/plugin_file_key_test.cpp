#include "compare/plugin_file_key.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vireloup {
namespace {

TEST(PluginFileKey, IsTheCacheKeyWithLettersLowerCased)
{
    const struct {
        const char* file;
        const char* key;
        std::optional<std::string> portable;
    } cases[] = {
        {"FabFilter Pro-Q 3.vst3", "fabfilter_pro_q_3.vst3", std::nullopt},
        {"Zebra2(x64).dll", "zebra2_x64_.dll", "zebra2_x64_"},
        {"WaveShell-VST 9.6_x64.dll", "waveshell_vst_9.6_x64.dll", "waveshell_vst_9.6_x64"},
        {"reaeq.vst.so", "reaeq.vst.so", "reaeq"},
        {"ReaEQ.vst.dylib", "reaeq.vst.dylib", "reaeq"},
        {"ReaEQ.vst", "reaeq.vst", "reaeq"},
        {"Pianoteq 8.so", "pianoteq_8.so", "pianoteq_8"},
        {"libfoo.dylib", "libfoo.dylib", "libfoo"},
        {"Caf\u00E9.DLL", "caf__.dll", "caf__"}, // one '_' per byte, as Reaper writes it
        {".dll", ".dll", std::nullopt},
        {"Surge XT.clap", "surge_xt.clap", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin_file_key(c.file), c.key) << c.file;
        EXPECT_EQ(vst2_portable_key(c.file), c.portable) << c.file;
    }
}

} // namespace
} // namespace vireloup
