#include "project/read_fx_references.hpp"

#include "project/project_text.hpp"

namespace vireloup {

std::expected<std::vector<FxReference>, std::string> read_fx_references(const std::string& path)
{
    return find_in_project_file(path, find_fx_references);
}

} // namespace vireloup
