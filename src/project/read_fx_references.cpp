#include "project/read_fx_references.hpp"

#include "project/find_plugin_names.hpp"
#include "project/project_text.hpp"

namespace vireloup {

std::expected<std::vector<FxReference>, std::string> read_fx_references(const std::string& path)
{
    return find_in_project_file(path, find_fx_references);
}

std::expected<NamesAndReferences, std::string> read_names_and_references(const std::string& path)
{
    return find_in_project_file(path, [](std::string_view text) {
        return NamesAndReferences{find_plugin_names(text), find_fx_references(text)};
    });
}

} // namespace vireloup
