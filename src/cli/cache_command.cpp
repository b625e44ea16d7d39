/*
 * Adds the cache subcommand, which prints the contents of Reaper's plug-in cache files as one JSON
 * object. Parsing only stores an action in run; when that action is called, it settles the folder,
 * reads the cache, turns the reading into JSON and chooses the exit status. The JSON goes to
 * standard output and failures go to standard error, so the output stays parseable. Members keep
 * the order in which they are inserted.
 */
#include "cli/commands.hpp"
#include "cli/standard_output.hpp"
#include "reaper/plugin_cache.hpp"
#include "reaper/resource_folder.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>

namespace vireloup::cli {

namespace {

nlohmann::ordered_json plugin_json(const CachedPlugin& plugin)
{
    nlohmann::ordered_json entry;
    entry["name"] = plugin.display_name;
    entry["instrument"] = plugin.instrument;
    // An identifier without a value is left out altogether rather than written as null.
    const auto put = [&entry](const char* key, const std::optional<std::string>& value) {
        if (value) {
            entry[key] = *value;
        }
    };
    put("unique_id", plugin.unique_id);
    put("vst3_guid", plugin.vst3_guid);
    put("shell_id", plugin.shell_id);
    put("clap_id", plugin.clap_id);
    return entry;
}

nlohmann::ordered_json cache_json(const std::string& folder, const CacheReading& reading)
{
    const PluginCache& cache = reading.cache;
    nlohmann::ordered_json out;
    out["resource_folder"] = folder;
    out["read_files"] = cache.read_files;
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const CachedFile& file : cache.files) {
        nlohmann::ordered_json entry;
        entry["key"] = file.key;
        entry["format"] = plugin_format_name(file.format);
        entry["shell"] = file.shell;
        // Set before the loop so that a file without plug-ins shows [] and not null.
        entry["plugins"] = nlohmann::ordered_json::array();
        for (const CachedPlugin& plugin : file.plugins) {
            entry["plugins"].push_back(plugin_json(plugin));
        }
        files.push_back(std::move(entry));
    }
    out["files"] = std::move(files);
    nlohmann::ordered_json compat = nlohmann::ordered_json::array();
    for (const Vst3Compat& line : reading.vst3_compat) {
        compat.push_back({{"key", line.key}, {"value", line.value}});
    }
    out["vst3_compat"] = std::move(compat);
    out["unread_lines"] = reading.unread_lines;
    return out;
}

// An empty argument means the default folder. With no folder found, or a reading that fails as a
// whole, nothing is printed on standard output and the status is 1.
int print_cache(const std::string& given_folder)
{
    std::string folder = given_folder;
    if (folder.empty()) {
        const std::optional<std::string> found =
            default_resource_folder(host_platform(), process_environment());
        if (!found) {
            std::cerr << "vireloup-cli: no Reaper resource folder: name one, or set HOME\n";
            return exit_failure;
        }
        folder = *found;
    }
    const std::expected<CacheReading, std::string> reading = read_cache_files(folder);
    if (!reading) {
        std::cerr << "vireloup-cli: " << reading.error() << '\n';
        return exit_failure;
    }
    // Names may hold bytes that are not valid UTF-8. The replace handler writes U+FFFD for them,
    // where the default handler would throw.
    std::cout
        << cache_json(folder, *reading).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
    // What could be read is printed; a file that could not is no success.
    for (const std::string& failure : reading->cache.unread_files) {
        std::cerr << "vireloup-cli: Unable to read Reaper's plug-in cache:\n" << failure << '\n';
    }
    // finish_standard_output stands first so that it runs even when some files were unread. One
    // unread file gives status 1 although the JSON was printed.
    return finish_standard_output() && reading->cache.unread_files.empty() ? exit_ok : exit_failure;
}

} // namespace

void register_cache_command(CLI::App& app, Action& run)
{
    auto* command = app.add_subcommand(
        "cache",
        "Print what Reaper's plug-in cache files (VST, CLAP, AU) in a resource folder hold, as JSON");
    // Parsing fills this string after the function has returned, so the callback and the action
    // share its ownership.
    auto folder = std::make_shared<std::string>();
    command
        ->add_option("resource_folder", *folder,
                     "Reaper's resource folder (default: where Reaper keeps it on this system)")
        ->type_name("RESOURCE_FOLDER");
    command->callback([&run, folder] { run = [folder] { return print_cache(*folder); }; });
}

} // namespace vireloup::cli
