#include "project/read_fx_references.hpp"

#include "daw/daw_project.hpp"
#include "project/find_plugin_names.hpp"
#include "project/project_pieces.hpp"

#include <algorithm>

namespace vireloup {

std::expected<std::vector<FxReference>, std::string> read_fx_references(const std::string& path)
{
    if (daw_project_format(path)) {
        return read_daw_project_references(path);
    }
    std::vector<FxReference> found;
    const auto read = for_each_fx_reference_in_file(
        path, [&found](FxReference& reference) { found.push_back(std::move(reference)); });
    if (!read) {
        return std::unexpected(read.error());
    }
    return found;
}

std::expected<void, std::string> for_each_fx_reference_in_file(const std::string& path,
                                                               const std::function<void(FxReference&)>& visit)
{
    if (daw_project_format(path)) {
        auto references = read_daw_project_references(path);
        if (!references) {
            return std::unexpected(std::move(references.error()));
        }
        for (FxReference& reference : *references) {
            visit(reference);
        }
        return {};
    }
    FxReferencePieces references(visit);
    return read_project_pieces(
        path, [&references](std::string_view text, bool at_end) { return references.take(text, at_end); });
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
    NamesAndReferences both;
    FxReferencePieces references(
        [&both](FxReference& reference) { both.references.push_back(std::move(reference)); });
    // Each reader goes on from where it stopped; the text is given again
    // from the earlier of the two.
    std::size_t names_ahead = 0;
    std::size_t references_ahead = 0;
    const auto read = read_project_pieces(path, [&](std::string_view text, bool at_end) {
        names_ahead += find_plugin_names_in_piece(text.substr(names_ahead), at_end, both.names);
        references_ahead += references.take(text.substr(references_ahead), at_end);
        const std::size_t done = std::min(names_ahead, references_ahead);
        names_ahead -= done;
        references_ahead -= done;
        return done;
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    return both;
}

} // namespace vireloup
