// The FX instance reader on decoded text, against a plain walk over the
// lines: one record per line that opens an instance block, in order, on the
// line it names, and every part it reports taken from that line. Any
// difference aborts, and libFuzzer keeps the input.

#include "project/clean_project_text.hpp"
#include "project/fx_references.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void fail(const char* what, std::size_t line)
{
    std::fprintf(stderr, "fx_references fuzz: %s (line %zu)\n", what, line);
    std::abort();
}

// The tag of a line that opens an instance block, or nothing.
std::optional<std::string_view> instance_tag(std::string_view line, bool first)
{
    static constexpr std::array<std::string_view, 7> tags = {"VST", "CLAP", "AU",          "LV2",
                                                             "DX",  "JS",   "VIDEO_EFFECT"};
    if (first && line.starts_with("\xEF\xBB\xBF")) {
        line.remove_prefix(3);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    if (!line.starts_with('<')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    const std::string_view tag = line.substr(0, line.find_first_of(" \t"));
    for (const std::string_view known : tags) {
        if (tag == known) {
            return tag;
        }
    }
    return std::nullopt;
}

bool inside(const std::optional<std::string>& part, std::string_view whole)
{
    return !part || (!part->empty() && whole.find(*part) != std::string_view::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    vireloup::clean_project_text(text);
    const std::vector<vireloup::FxReference> found = vireloup::find_fx_references(text);

    // The same read in two pieces, the first ending where the input chooses.
    const std::size_t cut = size == 0 ? 0 : data[0] % (text.size() + 1);
    std::vector<vireloup::FxReference> in_pieces;
    vireloup::FxReferencePieces reader(
        [&in_pieces](vireloup::FxReference& reference) { in_pieces.push_back(reference); });
    const std::size_t done = reader.take(std::string_view(text).substr(0, cut), false);
    reader.take(std::string_view(text).substr(done), true);
    if (in_pieces != found) {
        std::fprintf(stderr, "fx_references fuzz: records read in two pieces differ\n");
        std::abort();
    }

    std::vector<std::string_view> lines;
    for (std::string_view rest = text;;) {
        const std::size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }

    std::size_t next = 0;
    for (std::size_t number = 1; number <= lines.size(); ++number) {
        const std::string_view line = lines[number - 1];
        const auto tag = instance_tag(line, number == 1);
        if (!tag) {
            continue;
        }
        if (next >= found.size()) {
            fail("an instance is missing", number);
        }
        const vireloup::FxReference& reference = found[next++];
        if (reference.line != number || reference.tag != *tag) {
            fail("a record names another line or tag", number);
        }
        for (const auto* part : {&reference.description, &reference.file, &reference.shell_id,
                                 &reference.unique_id, &reference.vst2_id, &reference.vst3_guid,
                                 &reference.clap_id, &reference.lv2_uri, &reference.js_path}) {
            if (!inside(*part, line)) {
                fail("a part is not on its line", number);
            }
        }
        const std::string_view description =
            reference.description ? std::string_view(*reference.description) : std::string_view();
        for (const auto* part : {&reference.label, &reference.name, &reference.vendor, &reference.channels}) {
            if (!inside(*part, description)) {
                fail("a part is not in the description", number);
            }
        }
        if (!inside(reference.file_name,
                    reference.file ? std::string_view(*reference.file) : std::string_view())) {
            fail("the file name is not in the file", number);
        }
    }
    if (next != found.size()) {
        fail("a record has no opening line", found.empty() ? 0 : found.back().line);
    }
    return 0;
}
