#include "cli/fx_details.hpp"

#include "cli/commands.hpp"
#include "cli/parallel_reads.hpp"
#include "cli/standard_output.hpp"
#include "common/json_object_builder.hpp"
#include "project/read_fx_references.hpp"

#include <cerrno>
#include <iostream>
#include <optional>

namespace vireloup::cli {

namespace {

nlohmann::ordered_json optional_json(const std::optional<std::string>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace

nlohmann::ordered_json fx_reference_json(const FxReference& reference)
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["line"] = reference.line;
    object["tag"] = reference.tag;
    object["description"] = optional_json(reference.description);
    object["label"] = optional_json(reference.label);
    object["name"] = optional_json(reference.name);
    object["vendor"] = optional_json(reference.vendor);
    object["channels"] = optional_json(reference.channels);
    object["file"] = optional_json(reference.file);
    object["file_name"] = optional_json(reference.file_name);
    object["shell_id"] = optional_json(reference.shell_id);
    object["unique_id"] = optional_json(reference.unique_id);
    object["vst2_id"] = optional_json(reference.vst2_id);
    object["vst3_guid"] = optional_json(reference.vst3_guid);
    object["clap_id"] = optional_json(reference.clap_id);
    object["lv2_uri"] = optional_json(reference.lv2_uri);
    object["au_codes"] = optional_json(reference.au_codes);
    object["js_path"] = optional_json(reference.js_path);
    object["bypassed"] = reference.bypassed;
    object["offline"] = reference.offline;
    return object;
}

int print_fx_details(const std::vector<std::string>& projects)
{
    std::vector<std::expected<std::vector<FxReference>, std::string>> found(projects.size());
    for_each_index_in_parallel(projects.size(), 2,
                               [&](std::size_t i) { found[i] = read_fx_references(projects[i]); });

    JsonObjectBuilder output;
    bool all_read = true;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        if (!found[i]) {
            all_read = false;
            std::cerr << "Error reading " << projects[i] << ": " << found[i].error() << '\n';
            continue;
        }
        nlohmann::ordered_json references = nlohmann::ordered_json::array();
        for (const auto& reference : *found[i]) {
            references.push_back(fx_reference_json(reference));
        }
        found[i] = {}; // each project's records go once they are converted
        output.set(projects[i], std::move(references));
    }
    errno = 0;
    std::cout << output.take().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return finish_standard_output() && all_read ? exit_ok : exit_failure;
}

} // namespace vireloup::cli
