#include "daw/ableton_set.hpp"

namespace vireloup {

// Not read yet: replaced by the reader.
std::expected<std::vector<FxReference>, std::string> read_ableton_set_references(std::string_view)
{
    return std::unexpected(std::string("not read yet"));
}

} // namespace vireloup
