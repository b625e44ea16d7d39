#include "results/name_vendors.hpp"

#include "compare/unused_plugins.hpp"
#include "project/fx_description.hpp"

namespace vireloup {

void add_description_vendors(std::span<const FxReference> references,
                             std::unordered_map<std::string, std::string>& vendors)
{
    for (const FxReference& reference : references) {
        if (!reference.description) {
            continue;
        }
        const std::string_view description = *reference.description;
        const FxDescriptionParts parts = split_fx_description(description, description.starts_with("AU"));
        if (parts.name && parts.vendor && !parts.vendor->empty()) {
            vendors.emplace(normalize_plugin_name(*parts.name), std::string(*parts.vendor));
        }
    }
}

std::vector<std::pair<std::size_t, std::string>>
vendors_for_rows(std::span<const ResultRow> rows, const std::unordered_map<std::string, std::string>& vendors)
{
    std::vector<std::pair<std::size_t, std::string>> found;
    if (vendors.empty()) {
        return found;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].vendor.empty() || rows[i].uses.empty()) {
            continue;
        }
        if (const auto vendor = vendors.find(normalize_plugin_name(rows[i].name)); vendor != vendors.end()) {
            found.emplace_back(i, vendor->second);
        }
    }
    return found;
}

} // namespace vireloup
