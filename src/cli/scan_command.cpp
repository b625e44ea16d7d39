/*
 * Registers the `scan` subcommand and prints what a scan of the given folders finds as a JSON
 * array on standard output. Parsing fills the folder list and the flag, then stores an action in
 * the caller's `run`; the scan starts when that action is called. Both printers end in
 * finish_standard_output(), so output that could not be written becomes the exit code.
 */
#include "cli/commands.hpp"
#include "cli/standard_output.hpp"
#include "inventory/all_formats_scan.hpp"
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
    // Starting from an array makes an empty scan print [] and not null; the ordered type prints
    // the keys as inserted.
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
    return finish_standard_output() ? exit_ok : exit_failure;
}

int print_all_formats(const std::vector<std::string>& folders)
{
    nlohmann::ordered_json listing = nlohmann::ordered_json::array();
    for (const InstalledPlugin& plugin : scan_all_formats(folders)) {
        nlohmann::ordered_json entry;
        entry["format"] = plugin_format_name(plugin.format);
        entry["file"] = plugin.file;
        entry["path"] = plugin.path;
        entry["ids"] = plugin.ids;
        listing.push_back(std::move(entry));
    }
    std::cout << listing.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return finish_standard_output() ? exit_ok : exit_failure;
}

} // namespace

void register_scan_command(CLI::App& app, Action& run)
{
    auto* command = app.add_subcommand(
        "scan", "Print the plug-ins found under the folders as a JSON array of {name, file, path}");
    // Shared ownership, because CLI11 writes through these references during parsing, after this
    // function has returned.
    auto folders = std::make_shared<std::vector<std::string>>();
    command->add_option("folders", *folders, "Plug-in folders, searched in this order")
        ->required()
        ->type_name("FOLDER");
    auto all_formats = std::make_shared<bool>(false);
    command->add_flag("--all-formats", *all_formats,
                      "Print every plug-in of every format (vst2, vst3, clap, lv2, au) as a JSON array of "
                      "{format, file, path, ids}");
    // `run` is held by reference and must outlive parsing; the stored action holds its own shares
    // of both options.
    command->callback([&run, folders, all_formats] {
        run = [folders, all_formats] {
            return *all_formats ? print_all_formats(*folders) : print_inventory(*folders);
        };
    });
}

} // namespace vireloup::cli
