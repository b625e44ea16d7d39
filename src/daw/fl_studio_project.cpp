#include "daw/fl_studio_project.hpp"

namespace vireloup {

// Not read yet: replaced by the reader.
std::expected<std::vector<FxReference>, std::string> read_fl_studio_project_references(std::string_view)
{
    return std::unexpected(std::string("not read yet"));
}

} // namespace vireloup
