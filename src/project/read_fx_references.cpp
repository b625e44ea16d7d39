#include "project/read_fx_references.hpp"

#include "daw/daw_project.hpp"
#include "project/find_plugin_names.hpp"
#include "project/project_text.hpp"

namespace vireloup {

std::expected<std::vector<FxReference>, std::string> read_fx_references(const std::string& path)
{
    if (daw_project_format(path)) {
        return read_daw_project_references(path);
    }
    return find_in_project_file(path, find_fx_references);
}

std::expected<NamesAndReferences, std::string> read_names_and_references(const std::string& path)
{
    if (daw_project_format(path)) {
        auto references = read_daw_project_references(path);
        if (!references) {
            return std::unexpected(std::move(references.error()));
        }
        NamesAndReferences read;
        for (const FxReference& reference : *references) {
            if (reference.name) {
                read.names.insert(*reference.name);
            }
        }
        read.references = std::move(*references);
        return read;
    }
    return find_in_project_file(path, [](std::string_view text) {
        return NamesAndReferences{find_plugin_names(text), find_fx_references(text)};
    });
}

} // namespace vireloup
