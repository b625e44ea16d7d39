// Feeds arbitrary bytes to one reader of a binary project format (FL Studio
// or Cubase, chosen when compiled). The reader must never crash, hang or read
// past the bytes, and what it gives must hold: a reason when it refuses, and
// for each reference the format's tag, no line, well-formed UTF-8 texts,
// decimal IDs, class IDs of 32 upper-case hex digits. Reading again gives the
// same.
#include "common/utf8_validation.hpp"
#include "daw/cubase_project.hpp"
#include "daw/fl_studio_project.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void require_text(const std::optional<std::string>& text)
{
    require(!text || !vireloup::first_invalid_utf8(*text));
}

void require_digits(const std::optional<std::string>& text, std::string_view digits, std::size_t size)
{
    require(!text || ((size == 0 || text->size() == size) && !text->empty() &&
                      text->find_first_not_of(digits) == std::string::npos));
}

auto read(std::string_view bytes)
{
#ifdef VIRELOUP_FUZZ_CUBASE
    return vireloup::read_cubase_project_references(bytes);
#else
    return vireloup::read_fl_studio_project_references(bytes);
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto references = read(bytes);
    require(read(bytes) == references);
    if (!references) {
        require(!references.error().empty());
        return 0;
    }
    for (const vireloup::FxReference& reference : *references) {
        require(reference.line == 0);
        require(reference.tag == "VST" || reference.tag == "CLAP");
        for (const auto* text : {&reference.name, &reference.vendor, &reference.file, &reference.file_name}) {
            require_text(*text);
        }
        require_digits(reference.unique_id, "0123456789", 0);
        require_digits(reference.vst3_guid, "0123456789ABCDEF", 32);
        require_digits(reference.vst2_id, "0123456789ABCDEF", 32);
    }
    return 0;
}
