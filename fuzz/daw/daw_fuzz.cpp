// One reader of another DAW's projects (chosen at build time by
// VIRELOUP_FUZZ_READER) on any bytes: it must end, within its limits, with
// references or a reason (the form without std::expected, which
// clang 14 cannot build), and every reference must be one it may give.

#include "daw/ableton_set.hpp"
#include "daw/dawproject.hpp"
#include "daw/studio_one_song.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool is_upper_hex(std::string_view text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<vireloup::FxReference> references;
    const std::string error = VIRELOUP_FUZZ_READER(bytes, references);
    if (!error.empty()) {
        return 0;
    }
    for (const vireloup::FxReference& reference : references) {
        if (reference.line != 0 || reference.format != VIRELOUP_FUZZ_FORMAT) {
            std::abort();
        }
        if (reference.vst3_guid &&
            (reference.vst3_guid->size() != 32 || !is_upper_hex(*reference.vst3_guid))) {
            std::abort();
        }
    }
    return 0;
}
