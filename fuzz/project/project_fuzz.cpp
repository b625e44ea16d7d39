// Decoding and matching of project text against the reference engines: the
// decoded text must equal ICU's, and the names PCRE2's wherever PCRE2 gives
// a definite answer. Any difference aborts, and libFuzzer keeps the input.

#include "project/clean_project_text.hpp"
#include "project/find_plugin_names.hpp"
#include "reference/reference_engine.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "project fuzz: %s differs from the reference\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = bytes;
    vireloup::clean_project_text(text);
    if (text != vireloup::reference::clean(bytes)) {
        fail("decoded text");
    }
    const auto expected = vireloup::reference::plugin_names(text);
    if (expected && vireloup::find_plugin_names(text) != *expected) {
        fail("set of names");
    }
    // The same found in two pieces, the first ending between two characters
    // that the input chooses.
    std::size_t cut = size == 0 ? 0 : data[0] % (text.size() + 1);
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        ++cut;
    }
    const std::string_view whole = text;
    vireloup::PluginNameSet names;
    const std::size_t done = vireloup::find_plugin_names_in_piece(whole.substr(0, cut), false, names);
    vireloup::find_plugin_names_in_piece(whole.substr(done), true, names);
    if (names != vireloup::find_plugin_names(text)) {
        fail("set of names found in two pieces");
    }
    return 0;
}
