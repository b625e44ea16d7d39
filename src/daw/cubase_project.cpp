#include "daw/cubase_project.hpp"

namespace vireloup {

// Not read yet: replaced by the reader.
std::expected<std::vector<FxReference>, std::string> read_cubase_project_references(std::string_view)
{
    return std::unexpected(std::string("not read yet"));
}

} // namespace vireloup
