#include "daw/dawproject.hpp"

namespace vireloup {

// Not read yet: replaced by the reader.
std::expected<std::vector<FxReference>, std::string> read_dawproject_references(std::string_view)
{
    return std::unexpected(std::string("not read yet"));
}

} // namespace vireloup
