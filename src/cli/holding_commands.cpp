#include "cli/commands.hpp"
#include "cli/standard_output.hpp"
#include "common/path_text.hpp"
#include "common/utf8_text.hpp"
#include "holding/held_path.hpp"
#include "holding/holding_folder.hpp"
#include "holding/holding_place.hpp"
#include "holding/scanned_folders.hpp"
#include "holding/usage_rows.hpp"
#include "holding/whole_entry.hpp"
#include "inventory/plugin_entry_at.hpp"
#include "reaper/existing_resource_folder.hpp"
#include "reaper/resource_folder.hpp"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <cstdio>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vireloup::cli {

namespace {

std::string parent_folder(const std::string& path)
{
    return parent_path(path);
}

bool ends_in_separator(const std::string& path)
{
    return path.back() == '/' || (host_platform() == Platform::Windows && path.back() == '\\');
}

// The absolute path in plain form; a ".." is resolved through the folder
// that holds the entry, the entry's own name kept (a link stays the link).
std::string plain_absolute(const std::string& given)
{
    std::string path = absolute_path(given);
    while (path.size() > 1 && ends_in_separator(path) && path != parent_folder(path)) {
        path.pop_back();
    }
    if (path.find("/..") == std::string::npos && path.find("\\..") == std::string::npos) {
        return path;
    }
    std::error_code error;
    const auto folder = std::filesystem::canonical(to_fs_path(parent_folder(path)), error);
    if (error) {
        return path;
    }
    const std::string name = final_component(path, host_platform());
    if (name == "..") {
        return from_fs_path(folder.parent_path());
    }
    return from_fs_path(folder / to_fs_path(name));
}

// A test hook: VIRELOUP_HOLDING_STOP_AT=STEP kills the program outright
// after that step of a move, as a crash or a power cut would end it.
StepHook stop_point_from_environment()
{
    const char* step = std::getenv("VIRELOUP_HOLDING_STOP_AT");
    if (step == nullptr || *step == '\0') {
        return nullptr;
    }
    return [stop = std::string(step)](std::string_view done) {
        if (done == stop) {
#if defined(_WIN32)
            TerminateProcess(GetCurrentProcess(), 9);
#else
            ::kill(::getpid(), SIGKILL);
#endif
        }
    };
}

// One line on standard error, rewritten for each entry, when it is a terminal.
class ProgressLine {
public:
#if defined(_WIN32)
    ProgressLine() : shown_(::_isatty(::_fileno(stderr)) != 0) {}
#else
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}
#endif
    ~ProgressLine()
    {
        clear();
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(const std::string& verb, std::size_t done, std::size_t total, const std::string& path)
    {
        if (shown_) {
            std::cerr << "\r\033[K" << verb << ' ' << done << " of " << total << ": " << path << std::flush;
            dirty_ = true;
        }
    }
    void clear()
    {
        if (dirty_) {
            std::cerr << "\r\033[K" << std::flush;
            dirty_ = false;
        }
    }

private:
    bool shown_;
    bool dirty_ = false;
};

// Opens the holding folder, settling what a stopped program left in flight,
// and names what was settled on standard error.
std::optional<HoldingFolder> open_holding(const std::string& folder, HoldingDisk& disk)
{
    std::vector<std::string> recovered;
    HoldingOptions options;
    options.after_step = stop_point_from_environment();
    auto opened = HoldingFolder::open(folder, disk, std::move(options), recovered);
    for (const std::string& line : recovered) {
        std::cerr << "vireloup-cli: " << folder << ": a move was in flight: " << line << '\n';
    }
    if (!opened) {
        std::cerr << "vireloup-cli: " << opened.error() << '\n';
        return std::nullopt;
    }
    return std::move(*opened);
}

// Names on standard error each entry the folder could not settle (in flight
// or refused); whether there was none.
bool none_stuck(const HoldingFolder& holding)
{
    const auto stuck = holding.stuck();
    for (const StuckEntry& entry : stuck) {
        std::cerr << "vireloup-cli: " << well_formed_utf8(entry.record.original) << ": stuck ("
                  << state_name(entry.record) << "): " << entry.problem << '\n';
    }
    return stuck.empty();
}

// Entries are moved in batches: each batch shares its journal writes and flushes.
constexpr std::size_t batch_size = 512;

struct HoldOptions {
    std::string to;
    std::string unused;
    std::string reaper_config;
    std::vector<std::string> paths;
};

// Reaper's resource folder for a hold: the one given, else the one the
// usage file's run used, else Reaper's default one when it exists.
std::string resource_folder_for(const HoldOptions& options, const std::optional<UsageRows>& rows)
{
    if (!options.reaper_config.empty()) {
        return plain_absolute(options.reaper_config);
    }
    if (rows && rows->resource_folder && !rows->resource_folder->empty()) {
        return *rows->resource_folder;
    }
    return existing_default_resource_folder().value_or("");
}

int hold_entries(const HoldOptions& options)
{
    bool all_done = true;
    std::vector<std::string> entries;
    std::optional<UsageRows> rows;
    // Holding acts on whole entries: a path inside a bundle stands for it.
    const auto entry_of = [](const std::string& path) {
        return whole_entry_of(plain_absolute(path), host_platform(), folder_or_nothing);
    };
    // The folders Reaper's scan reads hold every listed entry: the holding
    // folder must lie outside each one.
    std::vector<std::string> plugins;
    if (!options.unused.empty()) {
        auto read = read_usage_rows_file(options.unused);
        if (!read) {
            std::cerr << "vireloup-cli: " << read.error() << '\n';
            return exit_failure;
        }
        rows = std::move(*read);
        for (const std::string& path : rows->all) {
            plugins.push_back(entry_of(path));
        }
        for (const std::string& path : rows->unused) {
            entries.push_back(entry_of(path));
        }
    }
    for (const std::string& path : options.paths) {
        entries.push_back(entry_of(path));
        plugins.push_back(entries.back());
    }
    // The same entry named twice (two rows inside one bundle) is held once.
    std::set<std::string> named;
    std::erase_if(entries, [&named](const std::string& entry) { return !named.insert(entry).second; });
    const std::string folder = plain_absolute(options.to);
    const ScannedFolders scanned =
        scanned_folders(rows && rows->plugin_folders ? *rows->plugin_folders : std::vector<std::string>{},
                        plugins, resource_folder_for(options, rows), host_platform(), process_environment());
    if (!scanned.reaper_paths_problem.empty()) {
        std::cerr << "vireloup-cli: Reaper's plug-in paths could not be read: "
                  << scanned.reaper_paths_problem << '\n';
    }
    if (const auto conflict = holding_place_conflict(folder, scanned.folders, *system_identity_lookup())) {
        std::cerr << "vireloup-cli: " << holding_place_refusal(folder, *conflict) << '\n';
        return exit_failure;
    }
    const std::unique_ptr<HoldingDisk> disk = system_holding_disk();
    // Each folder made is flushed into its parent.
    if (auto made = disk->make_folders(folder); !made) {
        std::cerr << "vireloup-cli: " << made.error() << '\n';
        return exit_failure;
    }
    std::optional<HoldingFolder> holding = open_holding(folder, *disk);
    if (!holding) {
        return exit_failure;
    }
    std::set<std::string> already_held;
    for (const JournalRecord* record : holding->held_in_order()) {
        already_held.insert(record->original);
    }
    std::size_t held = 0;
    ProgressLine progress;
    std::vector<std::string> batch;
    const auto move_batch = [&](std::size_t done) {
        progress.show("holding", done, entries.size(), batch.back());
        const auto results = holding->hold(batch);
        for (const auto& moved : results) {
            if (!moved) {
                progress.clear();
                std::cerr << "vireloup-cli: " << moved.error() << '\n';
                all_done = false;
            } else {
                ++held;
            }
        }
        batch.clear();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        if (already_held.contains(entry)) {
            ++held; // a second run over the same list: nothing left to do
            continue;
        }
        std::error_code missing;
        if (!std::filesystem::exists(std::filesystem::symlink_status(to_fs_path(entry), missing))) {
            progress.clear();
            std::cerr << "vireloup-cli: " << entry << ": nothing there to hold\n";
            all_done = false;
            continue;
        }
        if (!plugin_entry_format(entry)) {
            progress.clear();
            std::cerr
                << "vireloup-cli: " << entry
                << ": refused: not a plug-in entry (by its name, and for .dll and .so by its contents)\n";
            all_done = false;
            continue;
        }
        batch.push_back(entry);
        if (batch.size() == batch_size) {
            move_batch(i + 1);
        }
    }
    if (!batch.empty()) {
        move_batch(entries.size());
    }
    all_done = none_stuck(*holding) && all_done;
    progress.clear();
    errno = 0;
    std::cout << "Moved " << held << " of " << entries.size() << " plug-in entries to " << folder;
    if (held == 0) {
        std::cout << ".\n"; // nothing was moved: nothing to put back
        return finish_standard_output() && all_done ? exit_ok : exit_failure;
    }
    std::cout << (scanned.reaper_paths_read
                      ? ". Reaper no longer finds them at its next plug-in scan; "
                      : ", out of the plug-in folders they were in. Reaper's own plug-in paths (its "
                        "reaper.ini) were not read: check that they do not include this folder; ")
              << "\"vireloup-cli restore " << folder << "\" puts them back.\n";
    return finish_standard_output() && all_done ? exit_ok : exit_failure;
}

// The holding folder named on the command line, which must exist.
std::optional<HoldingFolder> open_existing_holding(const std::string& given_folder, HoldingDisk& disk)
{
    const std::string folder = plain_absolute(given_folder);
    if (!std::filesystem::is_directory(to_fs_path(folder))) {
        std::cerr << "vireloup-cli: " << folder << ": no such holding folder\n";
        return std::nullopt;
    }
    return open_holding(folder, disk);
}

int restore_entries(const std::string& given_folder, const std::vector<std::string>& given)
{
    const std::unique_ptr<HoldingDisk> disk = system_holding_disk();
    std::optional<HoldingFolder> holding = open_existing_holding(given_folder, *disk);
    if (!holding) {
        return exit_failure;
    }
    std::vector<std::string> originals;
    if (given.empty()) {
        for (const JournalRecord* record : holding->held_in_order()) {
            originals.push_back(record->original);
        }
    } else {
        for (const std::string& path : given) {
            originals.push_back(plain_absolute(path));
        }
    }
    bool all_done = true;
    std::size_t restored = 0;
    ProgressLine progress;
    for (std::size_t start = 0; start < originals.size(); start += batch_size) {
        const std::vector<std::string> batch(
            originals.begin() + static_cast<std::ptrdiff_t>(start),
            originals.begin() + static_cast<std::ptrdiff_t>(std::min(originals.size(), start + batch_size)));
        progress.show("restoring", start + batch.size(), originals.size(), batch.back());
        for (const auto& moved : holding->restore(batch)) {
            if (!moved) {
                progress.clear();
                std::cerr << "vireloup-cli: " << moved.error() << '\n';
                all_done = false;
                continue;
            }
            ++restored;
        }
    }
    all_done = none_stuck(*holding) && all_done;
    progress.clear();
    errno = 0;
    std::cout << "Restored " << restored << " of " << originals.size()
              << " plug-in entries. Reaper finds them again at its next plug-in scan.\n";
    return finish_standard_output() && all_done ? exit_ok : exit_failure;
}

int print_held(const std::string& given_folder)
{
    const std::unique_ptr<HoldingDisk> disk = system_holding_disk();
    std::optional<HoldingFolder> holding = open_existing_holding(given_folder, *disk);
    if (!holding) {
        return exit_failure;
    }
    // Written an element at a time, as one JSON array indented by two.
    errno = 0;
    bool first = true;
    const auto element = [&first](const nlohmann::ordered_json& object) {
        std::string text = object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            text.insert(at + 1, "  ");
        }
        std::cout << (first ? "[\n  " : ",\n  ") << text;
        first = false;
    };
    for (const JournalRecord* record : holding->held_in_order()) {
        element({{"original", escaped_path(record->original)},
                 {"held", escaped_path(holding->held_path(*record))},
                 {"bytes", record->bytes},
                 {"held_at", record->held_at}});
    }
    // An entry in flight or refused is listed too, with its state and why.
    for (const StuckEntry& entry : holding->stuck()) {
        element({{"original", escaped_path(entry.record.original)},
                 {"held", escaped_path(holding->held_path(entry.record))},
                 {"bytes", entry.record.bytes},
                 {"held_at", entry.record.held_at},
                 {"state", state_name(entry.record)},
                 {"problem", entry.problem}});
    }
    std::cout << (first ? "[]\n" : "\n]\n");
    return finish_standard_output() && none_stuck(*holding) ? exit_ok : exit_failure;
}

} // namespace

void register_holding_commands(CLI::App& app, Action& run)
{
    auto* hold = app.add_subcommand(
        "hold", "Move plug-in entries (files or whole bundles) into a holding folder, out of Reaper's sight");
    auto hold_options = std::make_shared<HoldOptions>();
    hold->add_option("--to", hold_options->to, "The holding folder (made when missing)")
        ->required()
        ->type_name("FOLDER");
    hold->add_option(
            "--unused", hold_options->unused,
            "Every plug-in that this usage file (JSON, from report --match files --usage) marks unused")
        ->type_name("USAGE.json");
    hold->add_option("--reaper-config", hold_options->reaper_config,
                     "Reaper's resource folder, whose reaper.ini names the plug-in paths Reaper scans "
                     "(default: the one the usage file names, else Reaper's default one)")
        ->type_name("FOLDER");
    hold->add_option("paths", hold_options->paths, "Plug-in entries to move")->type_name("PATH");
    hold->callback([&run, hold, hold_options] {
        if (hold_options->paths.empty() && hold_options->unused.empty()) {
            throw CLI::ValidationError("hold", "name the entries to move, or give --unused USAGE.json");
        }
        (void)hold;
        run = [hold_options] { return hold_entries(*hold_options); };
    });

    auto* restore = app.add_subcommand(
        "restore", "Move held entries back to their original paths: all of them, or those named");
    auto folder = std::make_shared<std::string>();
    auto originals = std::make_shared<std::vector<std::string>>();
    restore->add_option("folder", *folder, "The holding folder")->required()->type_name("FOLDER");
    restore->add_option("originals", *originals, "Original paths of the entries to put back (default: all)")
        ->type_name("ORIGINAL_PATH");
    restore->callback([&run, folder, originals] {
        run = [folder, originals] { return restore_entries(*folder, *originals); };
    });

    auto* held = app.add_subcommand(
        "held", "Print what a holding folder holds as a JSON array of {original, held, bytes, held_at}");
    auto held_folder = std::make_shared<std::string>();
    held->add_option("folder", *held_folder, "The holding folder")->required()->type_name("FOLDER");
    held->callback([&run, held_folder] { run = [held_folder] { return print_held(*held_folder); }; });
}

} // namespace vireloup::cli
