#include "cli/commands.hpp"
#include "inventory/plugin_inventory.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace vireloup::cli {

namespace {

int print_inventory(const std::vector<std::string>& folders)
{
    const PluginInventory inventory = get_plugin_files_from_folders(folders);
    nlohmann::ordered_json listing = nlohmann::ordered_json::array();
    for (const auto& [name, info] : inventory) {
        nlohmann::ordered_json entry;
        entry["name"] = name;
        entry["file"] = info.file;
        entry["path"] = info.path;
        listing.push_back(std::move(entry));
    }
    // File names need not be UTF-8; such bytes come out as U+FFFD.
    std::cout << listing.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return std::cout.flush() ? exit_ok : exit_failure;
}

} // namespace

void register_scan_command(CLI::App& app, Action& run)
{
    auto* command = app.add_subcommand(
        "scan", "Print the plug-ins found under the folders as a JSON array of {name, file, path}");
    auto folders = std::make_shared<std::vector<std::string>>();
    command->add_option("folders", *folders, "Plug-in folders, searched in this order")
        ->required()
        ->type_name("FOLDER");
    command->callback([&run, folders] { run = [folders] { return print_inventory(*folders); }; });
}

} // namespace vireloup::cli
