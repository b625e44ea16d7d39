#include "holding/holding_folder.hpp"

#include "common/utf8_text.hpp"
#include "holding/held_path.hpp"

#include <ctime>
#include <set>
#include <utility>

namespace vireloup {

namespace {

// A journal this program writes holds a few hundred bytes per entry.
constexpr std::uint64_t journal_limit = std::uint64_t{256} << 20;

std::string parent_of(const std::string& path)
{
    return parent_path(path);
}

std::unexpected<std::string> refused(const std::string& text)
{
    return std::unexpected(text);
}

// A path as a message shows it: its bytes where they are UTF-8.
std::string shown(const std::string& path)
{
    return well_formed_utf8(path);
}

} // namespace

// One entry of a batch on its way.
struct HoldingFolder::Move {
    std::string original;
    std::size_t index = 0; // its place among the results
    std::string source;    // where it comes from
    std::string destination;
    std::shared_ptr<void> lock;
    bool active = true; // neither failed nor settled yet
    std::string error;  // why it failed, as the result says it
    [[nodiscard]] std::string partial() const { return destination + std::string(partial_suffix); }
};

std::string utc_timestamp_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    gmtime_s(&parts, &now);
#else
    gmtime_r(&now, &parts);
#endif
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

HoldingFolder::HoldingFolder(std::string folder, HoldingDisk& disk, HoldingOptions options)
    : folder_(std::move(folder)), disk_(&disk), options_(std::move(options))
{
    if (!options_.now) {
        options_.now = utc_timestamp_now;
    }
    if (!options_.identities) {
        options_.identities = system_identity_lookup();
    }
}

std::expected<HoldingFolder, std::string> HoldingFolder::open(const std::string& folder, HoldingDisk& disk,
                                                              HoldingOptions options,
                                                              std::vector<std::string>& recovered)
{
    HoldingFolder holding(folder, disk, std::move(options));
    auto lock = disk.lock_folder(folder);
    if (!lock) {
        return std::unexpected(lock.error());
    }
    holding.lock_ = std::move(*lock);
    if (auto loaded = holding.load(recovered); !loaded) {
        return std::unexpected(loaded.error());
    }
    return holding;
}

std::expected<void, std::string> HoldingFolder::load(std::vector<std::string>& recovered)
{
    disk_->remove_journal_leftovers(folder_);
    const std::string journal_path = held_location(folder_, std::string(journal_name));
    const std::string log_path = held_location(folder_, std::string(journal_log_name));
    {
        const auto text = disk_->read_journal(journal_path, journal_limit);
        if (!text) {
            return std::unexpected(text.error());
        }
        if (text->has_value()) {
            auto journal = parse_journal(**text);
            if (!journal) {
                return std::unexpected(journal_path + ": " + journal.error());
            }
            journal_ = std::move(*journal);
        }
    }
    bool logged = false;
    {
        const auto log = disk_->read_journal(log_path, journal_limit);
        if (!log) {
            return std::unexpected(log.error());
        }
        if (log->has_value()) {
            logged = true;
            if (auto replayed = replay_log(**log, journal_); !replayed) {
                return std::unexpected(log_path + ": " + replayed.error());
            }
        }
    }
    // The log folded into a new journal, so that the next opening reads one
    // file, and before any recovery appends to it: a last line cut by a stop
    // must not run into the next one.
    const auto fold_log = [&]() -> std::expected<void, std::string> {
        if (auto written = disk_->write_journal(journal_path, journal_text(journal_)); !written) {
            return std::unexpected(written.error());
        }
        if (auto removed = disk_->remove_journal(log_path); !removed) {
            return std::unexpected(removed.error());
        }
        return {};
    };
    if (logged) {
        if (auto folded = fold_log(); !folded) {
            return folded;
        }
    }
    // A folder of another system's entries is refused whole, before anything is touched.
    for (const JournalRecord* record : journal_.in_order()) {
        if (const auto foreign = foreign_original(record->original, options_.platform)) {
            return std::unexpected(folder_ + ": refused as a holding folder here: " + *foreign);
        }
    }
    // Every record checked before anything is done on its word.
    std::vector<std::string> in_flight;
    for (const JournalRecord* record : journal_.in_order()) {
        if (auto problem = record_problem(*record, options_.platform)) {
            problems_[record->original] = "refused: " + *problem;
            recovered.push_back(
                shown(record->original) + ": " + state_name(*record) +
                ", left alone: the journal's record is not one this program writes: " + *problem);
        } else if (record->stage != MoveStage::settled) {
            in_flight.push_back(record->original);
        }
    }
    for (const std::string& original : in_flight) {
        const std::string was = state_name(*journal_.find(original));
        const auto settled = recover(original);
        if (broken_) {
            return std::unexpected(settled ? std::string("the journal could not be written")
                                           : settled.error());
        }
        const JournalRecord* now = journal_.find(original);
        const std::string became = now == nullptr ? "not held" : state_name(*now);
        if (!settled || (now != nullptr && now->stage != MoveStage::settled)) {
            problems_[original] = settled ? std::string("still in flight") : settled.error();
        }
        recovered.push_back(shown(original) + ": was " + was + ", " +
                            (settled ? "now " + became : "left " + became + ": " + settled.error()));
    }
    // What the recovery appended, folded in too.
    if (!in_flight.empty() && disk_->exists(log_path)) {
        return fold_log();
    }
    return {};
}

std::string HoldingFolder::held_path(const JournalRecord& record) const
{
    return held_location(folder_, record.held);
}

std::vector<JournalRecord> HoldingFolder::held() const
{
    std::vector<JournalRecord> settled;
    for (const JournalRecord* record : held_in_order()) {
        settled.push_back(*record);
    }
    return settled;
}

std::vector<const JournalRecord*> HoldingFolder::held_in_order() const
{
    auto records = journal_.in_order();
    std::erase_if(records, [this](const JournalRecord* record) {
        return record->stage != MoveStage::settled || problems_.contains(record->original);
    });
    return records;
}

std::vector<StuckEntry> HoldingFolder::stuck() const
{
    std::vector<StuckEntry> entries;
    for (const JournalRecord* record : journal_.in_order()) {
        const auto problem = problems_.find(record->original);
        if (problem != problems_.end()) {
            entries.push_back({*record, problem->second});
        } else if (record->stage != MoveStage::settled) {
            entries.push_back({*record, "in flight"});
        }
    }
    return entries;
}

void HoldingFolder::step(std::string_view name) const
{
    if (options_.after_step) {
        options_.after_step(name);
    }
}

std::expected<void, std::string> HoldingFolder::append(const std::vector<const Move*>& moves)
{
    if (moves.empty()) {
        return {};
    }
    if (broken_) {
        return std::unexpected(std::string("the journal could not be written, so nothing more is moved"));
    }
    std::string text;
    for (const Move* move : moves) {
        const JournalRecord* record = journal_.find(move->original);
        text += record != nullptr ? journal_line(*record) : erase_line(move->original);
        text += '\n';
    }
    const auto written = disk_->append_journal(held_location(folder_, std::string(journal_log_name)), text);
    if (!written) {
        // What is on the disk is behind what is in memory: only opening the
        // folder again may go on from it.
        broken_ = true;
        return std::unexpected("the journal could not be written, so nothing more is moved: " +
                               written.error());
    }
    return {};
}

std::expected<void, std::string> HoldingFolder::append_one(const std::string& original)
{
    Move move;
    move.original = original;
    return append({&move});
}

std::string HoldingFolder::location_problem(const JournalRecord& record) const
{
    const std::string inside = held_path(record);
    for (const std::string& path : {inside, inside + std::string(partial_suffix)}) {
        if (auto beneath = disk_->check_beneath(folder_, path); !beneath) {
            return "refused: " + beneath.error();
        }
    }
    return {};
}

std::expected<HoldingFolder::Move, std::string> HoldingFolder::plan_hold(const std::string& original)
{
    if (broken_) {
        return refused(shown(original) + ": not moved: the holding folder's journal could not be written");
    }
    if (const JournalRecord* record = journal_.find(original)) {
        return refused(shown(original) + ": already in this holding folder (" + state_name(*record) + ")");
    }
    auto relative = held_relative_path(original, options_.platform);
    if (!relative) {
        return refused(shown(relative.error()));
    }
    if (path_is_within(folder_, original)) {
        return refused(shown(original) + ": refused: the holding folder lies inside it");
    }
    if (path_is_within(original, folder_)) {
        return refused(shown(original) + ": refused: it lies inside the holding folder");
    }
    if (auto placed = placement_problem(original); !placed.empty()) {
        return refused(shown(original) + ": refused: " + placed);
    }
    JournalRecord record;
    record.original = original;
    record.held = std::move(*relative);
    if (auto problem = record_problem(record, options_.platform)) {
        return refused(shown(original) + ": refused: " + *problem);
    }
    const auto identity = disk_->identity(original);
    if (!identity || !identity->has_value()) {
        return refused(shown(original) + ": nothing there to hold");
    }
    Move move;
    move.original = original;
    move.source = original;
    move.destination = held_path(record);
    if (disk_->exists(move.destination) || disk_->exists(move.partial())) {
        return refused(shown(original) + ": refused: the holding folder already has something at " +
                       shown(move.destination));
    }
    if (auto problem = location_problem(record); !problem.empty()) {
        return refused(shown(original) + ": " + problem);
    }
    auto lock = disk_->lock_entry(original);
    if (!lock) {
        return refused(shown(original) + ": not moved: " + lock.error());
    }
    move.lock = std::move(*lock);
    // Looked at again under the lock: what is planned is what is there now.
    const auto locked = disk_->identity(original);
    if (!locked || !locked->has_value()) {
        return refused(shown(original) + ": nothing there to hold");
    }
    record.identity = **locked;
    const std::string folder = parent_of(move.destination);
    if (auto made = disk_->make_folders(folder); !made) {
        return refused(shown(original) + ": not moved: " + made.error());
    }
    const auto not_moved = [&](const std::string& why) {
        disk_->prune_empty_folders(folder, folder_);
        return refused(shown(original) + ": " + why);
    };
    const auto same = disk_->same_file_system(original, folder);
    if (!same) {
        return not_moved("not moved: " + same.error());
    }
    if (auto removable = disk_->check_removable(original, !*same); !removable) {
        return not_moved("refused: it cannot be taken away: " + removable.error());
    }
    if (!*same) {
        if (auto keepable = disk_->check_keepable(original, folder); !keepable) {
            return not_moved("refused: " + keepable.error());
        }
    }
    const auto bytes = disk_->size_of(original);
    if (!bytes) {
        return not_moved("not moved: " + bytes.error());
    }
    record.bytes = *bytes;
    record.held_at = options_.now();
    record.direction = MoveDirection::hold;
    record.stage = MoveStage::planned;
    record.method = *same ? MoveMethod::rename : MoveMethod::copy;
    journal_.put(std::move(record));
    return move;
}

std::expected<HoldingFolder::Move, std::string> HoldingFolder::plan_restore(const std::string& original)
{
    if (broken_) {
        return refused(shown(original) + ": not restored: the holding folder's journal could not be written");
    }
    JournalRecord* record = journal_.find(original);
    if (record == nullptr) {
        return refused(shown(original) + ": not in this holding folder");
    }
    if (const auto problem = problems_.find(original); problem != problems_.end()) {
        return refused(shown(original) + ": not restored: " + problem->second);
    }
    if (record->stage != MoveStage::settled) {
        return refused(shown(original) + ": not restored: it is still " + state_name(*record));
    }
    Move move;
    move.original = original;
    move.source = held_path(*record);
    move.destination = original;
    if (auto problem = location_problem(*record); !problem.empty()) {
        problems_[original] = problem;
        return refused(shown(original) + ": not restored: " + problem);
    }
    if (disk_->exists(original) || disk_->exists(move.partial())) {
        return refused(shown(original) + ": not restored: the path is occupied again; the entry stays held");
    }
    const auto identity = disk_->identity(move.source);
    if (!identity || !identity->has_value()) {
        return refused(shown(original) + ": not restored: the holding folder no longer has it at " +
                       shown(move.source));
    }
    if (auto made = disk_->make_folders(parent_of(original)); !made) {
        return refused(shown(original) + ": not restored: " + made.error());
    }
    const auto same = disk_->same_file_system(move.source, parent_of(original));
    if (!same) {
        return refused(shown(original) + ": not restored: " + same.error());
    }
    if (auto removable = disk_->check_removable(move.source, !*same); !removable) {
        return refused(shown(original) + ": not restored: " + removable.error());
    }
    if (!*same) {
        if (auto keepable = disk_->check_keepable(move.source, parent_of(original)); !keepable) {
            return refused(shown(original) + ": not restored: " + keepable.error());
        }
    }
    record->identity = **identity;
    record->direction = MoveDirection::restore;
    record->stage = MoveStage::planned;
    record->method = *same ? MoveMethod::rename : MoveMethod::copy;
    return move;
}

std::vector<std::expected<void, std::string>>
HoldingFolder::plan_and_run(const std::vector<std::string>& originals,
                            const std::function<std::expected<Move, std::string>(const std::string&)>& plan)
{
    std::vector<std::expected<void, std::string>> results(originals.size());
    std::vector<Move> moves;
    for (std::size_t i = 0; i < originals.size(); ++i) {
        auto planned = plan(originals[i]);
        if (!planned) {
            results[i] = std::unexpected(planned.error());
            continue;
        }
        planned->index = i;
        moves.push_back(std::move(*planned));
    }
    run(moves, results);
    return results;
}

std::vector<std::expected<void, std::string>> HoldingFolder::hold(const std::vector<std::string>& originals)
{
    return plan_and_run(originals, [this](const std::string& original) { return plan_hold(original); });
}

std::vector<std::expected<void, std::string>>
HoldingFolder::restore(const std::vector<std::string>& originals)
{
    std::set<std::string> seen;
    return plan_and_run(originals, [this, &seen](const std::string& original) {
        return seen.insert(original).second ? plan_restore(original)
                                            : refused(shown(original) + ": not restored: named twice");
    });
}

std::expected<void, std::string> HoldingFolder::hold(const std::string& original)
{
    return hold(std::vector<std::string>{original}).front();
}

std::string HoldingFolder::placement_problem(const std::string& original) const
{
    // By identity, as links and second mounts show one folder under two names.
    const IdentityLookup& identities = *options_.identities;
    if (!way_up_) {
        way_up_ = folders_on_the_way_up(folder_, identities);
    }
    if (const auto folder = identities.followed(folder_)) {
        for (const auto& [path, identity] : folders_on_the_way_up(parent_of(original), identities)) {
            if (identity == *folder) {
                return "it lies inside the holding folder (as " + shown(path) + ")";
            }
        }
    }
    if (auto outside = check_entry_holds_no_holding_folder(original, *way_up_, identities); !outside) {
        return outside.error();
    }
    return {};
}

std::expected<void, std::string> HoldingFolder::restore(const std::string& original)
{
    return restore(std::vector<std::string>{original}).front();
}

void HoldingFolder::run(std::vector<Move>& moves, std::vector<std::expected<void, std::string>>& results)
{
    std::vector<Move*> all;
    std::vector<const Move*> written;
    for (Move& move : moves) {
        all.push_back(&move);
        written.push_back(&move);
    }
    if (!moves.empty()) {
        if (auto saved = append(written); !saved) {
            for (Move& move : moves) {
                move.active = false;
                move.error = saved.error();
            }
        } else {
            step("planned");
        }
    }
    std::vector<Move*> renames;
    std::vector<Move*> copies;
    for (Move* move : all) {
        if (move->active) {
            (journal_.find(move->original)->method == MoveMethod::rename ? renames : copies).push_back(move);
        }
    }
    run_renames(renames);
    copies.insert(copies.end(), renames.begin(), renames.end()); // renames the system refused
    run_copies(copies);
    for (Move& move : moves) {
        if (!move.error.empty()) {
            const bool holding = move.source == move.original;
            results[move.index] = std::unexpected(shown(move.original) + ": " +
                                                  (holding ? "not moved: " : "not restored: ") + move.error);
        }
    }
}

void HoldingFolder::set_stage(const std::vector<Move*>& moves, MoveStage stage, std::string_view step_name)
{
    std::vector<const Move*> changed;
    for (Move* move : moves) {
        if (move->active) {
            journal_.find(move->original)->stage = stage;
            changed.push_back(move);
        }
    }
    if (changed.empty()) {
        return;
    }
    if (auto saved = append(changed); !saved) {
        for (Move* move : moves) {
            if (move->active) {
                move->active = false;
                move->error = saved.error();
            }
        }
        return;
    }
    step(step_name);
}

bool HoldingFolder::flush_folders(std::vector<Move*>& moves, bool sources, bool destinations)
{
    std::set<std::string> folders;
    for (const Move* move : moves) {
        if (move->active) {
            if (sources) {
                folders.insert(parent_of(move->source));
            }
            if (destinations) {
                folders.insert(parent_of(move->destination));
            }
        }
    }
    for (const std::string& folder : folders) {
        if (auto flushed = disk_->flush_folder(folder); !flushed) {
            // Left in flight: the next opening settles it from what is on the disk.
            for (Move* move : moves) {
                if (move->active) {
                    move->active = false;
                    move->error = flushed.error() + " (the next command on this holding folder settles it)";
                }
            }
            return false;
        }
    }
    return true;
}

void HoldingFolder::run_renames(std::vector<Move*>& moves)
{
    std::vector<Move*> renamed;
    std::vector<Move*> copies;
    for (Move* move : moves) {
        auto done = disk_->rename(move->source, move->destination);
        if (done) {
            renamed.push_back(move);
            continue;
        }
        // Two mounts of one file system refuse a rename between them: the
        // copy's way then, when nothing has moved and a copy may be made.
        if (disk_->exists(move->source) && !disk_->exists(move->destination) &&
            disk_->check_removable(move->source, true) &&
            disk_->check_keepable(move->source, parent_of(move->destination))) {
            copies.push_back(move);
            continue;
        }
        fail(*move, done.error());
    }
    moves = std::move(copies);
    if (renamed.empty() || !flush_folders(renamed, true, true)) {
        return;
    }
    step("renamed");
    for (Move* move : renamed) {
        (void)settle(*move);
    }
    const std::vector<const Move*> changed(renamed.begin(), renamed.end());
    if (auto saved = append(changed); !saved) {
        for (Move* move : renamed) {
            move->error = saved.error();
        }
        return;
    }
    step("settled");
}

void HoldingFolder::run_copies(std::vector<Move*>& moves)
{
    if (moves.empty()) {
        return;
    }
    for (Move* move : moves) {
        journal_.find(move->original)->method = MoveMethod::copy;
    }
    set_stage(moves, MoveStage::copying, "copying");
    for (Move* move : moves) {
        if (!move->active) {
            continue;
        }
        auto copied = disk_->copy_tree(move->source, move->partial());
        if (!copied) {
            drop(*move, "the copy failed: " + copied.error());
            continue;
        }
        if (auto flushed = disk_->flush_tree(move->partial()); !flushed) {
            drop(*move, "the copy could not be flushed to the disk: " + flushed.error());
            continue;
        }
        JournalRecord& record = *journal_.find(move->original);
        record.bytes = copied->digest.bytes;
        record.hash = copied->digest.hash;
        record.stamp = copied->source_stamp;
    }
    set_stage(moves, MoveStage::verified, "verified");
    for (Move* move : moves) {
        if (move->active) {
            if (auto placed = disk_->rename(move->partial(), move->destination); !placed) {
                drop(*move, placed.error());
            }
        }
    }
    if (!flush_folders(moves, false, true)) {
        return;
    }
    set_stage(moves, MoveStage::copied, "copied");
    // The source goes only when it is what was copied, seen under its lock.
    for (Move* move : moves) {
        if (!move->active) {
            continue;
        }
        const JournalRecord& record = *journal_.find(move->original);
        const auto identity = disk_->identity(move->source);
        const auto stamp = disk_->stamp(move->source);
        if (!identity || !*identity || **identity != record.identity || !stamp || *stamp != record.stamp) {
            if (auto unplaced = disk_->rename(move->destination, move->partial()); !unplaced) {
                move->active = false;
                move->error = shown(move->source) + " changed while it was copied, and the copy at " +
                              shown(move->destination) + " could not be taken back: " + unplaced.error();
                problems_[move->original] = move->error;
                continue;
            }
            (void)disk_->flush_folder(parent_of(move->destination));
            drop(*move, shown(move->source) +
                            " changed while it was copied (a new version installed?): it is kept as it is "
                            "now, and the copy is dropped");
        }
    }
    set_stage(moves, MoveStage::removing, "removing");
    for (Move* move : moves) {
        if (move->active) {
            if (auto removed = disk_->remove_tree(move->source); !removed) {
                refill(*move, removed.error());
            }
        }
    }
    if (!flush_folders(moves, true, false)) {
        return;
    }
    set_stage(moves, MoveStage::source_removed, "source-removed");
    std::vector<const Move*> changed;
    for (Move* move : moves) {
        if (move->active) {
            (void)settle(*move);
            changed.push_back(move);
        }
    }
    if (changed.empty()) {
        return;
    }
    if (auto saved = append(changed); !saved) {
        for (const Move* move : changed) {
            const_cast<Move*>(move)->error = saved.error();
        }
        return;
    }
    step("settled");
}

void HoldingFolder::fail(Move& move, const std::string& why)
{
    move.active = false;
    move.error = why;
    if (auto undone = undo(move); !undone) {
        move.error += "; " + undone.error();
    }
}

void HoldingFolder::drop(Move& move, const std::string& why)
{
    move.active = false;
    move.error = why;
    journal_.find(move.original)->stage = MoveStage::dropping;
    if (auto saved = append_one(move.original); !saved) {
        move.error += "; " + saved.error();
        return;
    }
    step("dropping");
    if (auto removed = disk_->remove_tree(move.partial()); !removed) {
        move.error +=
            "; the partial copy could not be removed (the next command on this holding folder tries "
            "again): " +
            removed.error();
        problems_[move.original] = move.error;
        return;
    }
    if (auto undone = undo(move); !undone) {
        move.error += "; " + undone.error();
    }
}

void HoldingFolder::refill(Move& move, const std::string& why)
{
    move.active = false;
    const std::string stuck = shown(move.original) + " is whole at " + shown(move.destination) + ", but " +
                              shown(move.source) + " could not be removed (" + why + ")";
    journal_.find(move.original)->stage = MoveStage::refilling;
    if (auto saved = append_one(move.original); !saved) {
        move.error = stuck + "; " + saved.error();
        return;
    }
    step("refilling");
    const JournalRecord& record = *journal_.find(move.original);
    auto filled = disk_->fill_missing(move.destination, move.source);
    const auto digest = filled ? disk_->digest(move.source) : std::expected<TreeDigest, std::string>{};
    if (!filled || !digest || digest->hash != record.hash || digest->bytes != record.bytes) {
        move.error = stuck + ", nor made whole again from the copy" +
                     (filled ? digest ? std::string() : ": " + digest.error() : ": " + filled.error()) +
                     "; the next command on this holding folder tries again";
        problems_[move.original] = move.error;
        return;
    }
    if (auto unplaced = disk_->rename(move.destination, move.partial()); !unplaced) {
        move.error = stuck + "; it is whole again, but the copy could not be taken back: " + unplaced.error();
        problems_[move.original] = move.error;
        return;
    }
    (void)disk_->flush_folder(parent_of(move.destination));
    drop(move, shown(move.source) + " could not be removed (" + why +
                   "): it is whole again, and the copy is dropped");
}

std::expected<void, std::string> HoldingFolder::undo(Move& move)
{
    JournalRecord* record = journal_.find(move.original);
    if (record->direction == MoveDirection::hold) {
        // The folders made to lead to it go again.
        disk_->prune_empty_folders(parent_of(held_path(*record)), folder_);
        journal_.erase(move.original);
    } else {
        record->direction = MoveDirection::hold;
        record->stage = MoveStage::settled;
    }
    problems_.erase(move.original);
    return append_one(move.original);
}

std::expected<void, std::string> HoldingFolder::settle(Move& move)
{
    move.active = false;
    JournalRecord* record = journal_.find(move.original);
    if (record->direction == MoveDirection::restore) {
        // The folders that only led to it go with it.
        disk_->prune_empty_folders(parent_of(held_path(*record)), folder_);
        journal_.erase(move.original);
    } else {
        record->stage = MoveStage::settled;
        // What proves it is the one held from now on: a copy is a new file.
        if (const auto identity = disk_->identity(move.destination); identity && *identity) {
            record->identity = **identity;
        }
    }
    problems_.erase(move.original);
    return {};
}

std::expected<void, std::string> HoldingFolder::recover(const std::string& original)
{
    JournalRecord& record = *journal_.find(original);
    if (auto problem = location_problem(record); !problem.empty()) {
        return refused(problem);
    }
    Move move;
    move.original = original;
    const bool holding = record.direction == MoveDirection::hold;
    move.source = holding ? original : held_path(record);
    move.destination = holding ? held_path(record) : original;
    const bool source_there = disk_->exists(move.source);
    const bool destination_there = disk_->exists(move.destination);
    const bool partial_there = disk_->exists(move.partial());
    const auto identity_at = [&](const std::string& path) {
        const auto found = disk_->identity(path);
        return found ? *found : std::optional<EntryIdentity>();
    };
    const auto copy_whole = [&](const std::string& path) {
        const auto digest = disk_->digest(path);
        return digest && !record.hash.empty() && digest->bytes == record.bytes && digest->hash == record.hash;
    };
    const auto finished = [&]() -> std::expected<void, std::string> {
        (void)settle(move);
        return append_one(original);
    };
    const auto dropped = [&](const std::string& why) -> std::expected<void, std::string> {
        drop(move, why);
        if (journal_.find(original) != nullptr && journal_.find(original)->stage == MoveStage::dropping) {
            return refused(move.error);
        }
        return {};
    };
    // A drop stopped after it took the copy back under its partial name.
    const auto placed_again = [&]() -> std::expected<void, std::string> {
        if (!destination_there && partial_there) {
            if (auto placed = disk_->rename(move.partial(), move.destination); !placed) {
                return refused(placed.error());
            }
            return disk_->flush_folder(parent_of(move.destination));
        }
        if (!destination_there) {
            return refused("the copy at " + shown(move.destination) + " is gone; " + shown(move.source) +
                           " is left as it is");
        }
        return {};
    };
    const auto remove_source = [&]() -> std::expected<void, std::string> {
        if (auto removed = disk_->remove_tree(move.source); !removed) {
            refill(move, removed.error());
            if (journal_.find(original) != nullptr && journal_.find(original)->stage != MoveStage::settled &&
                problems_.contains(original)) {
                return refused(move.error);
            }
            return {};
        }
        journal_.find(original)->stage = MoveStage::source_removed;
        if (auto saved = append_one(original); !saved) {
            return saved;
        }
        step("source-removed");
        return finished();
    };

    switch (record.stage) {
    case MoveStage::settled:
        return {};
    case MoveStage::source_removed:
        return finished();
    case MoveStage::planned:
        if (!source_there && destination_there && !partial_there) {
            if (record.identity && identity_at(move.destination) != record.identity) {
                return refused("what is at " + shown(move.destination) +
                               " is not the entry that was to move there, and " + shown(move.source) +
                               " is gone");
            }
            return finished(); // the rename happened
        }
        if (!source_there) {
            return refused("the entry is neither at " + shown(move.source) + " nor at " +
                           shown(move.destination));
        }
        if (!partial_there) {
            if (destination_there && record.identity && identity_at(move.destination) == record.identity) {
                // The rename happened; what is at the source now came later.
                return finished();
            }
            return undo(move);
        }
        return dropped("");
    case MoveStage::copying:
        if (record.first_version && destination_there && !partial_there && copy_whole(move.destination)) {
            // The first version put the copy in place before it said so.
            if (!source_there) {
                return finished();
            }
            if (auto unplaced = disk_->rename(move.destination, move.partial()); !unplaced) {
                return refused(unplaced.error());
            }
            return dropped("");
        }
        [[fallthrough]];
    case MoveStage::verified:
        if (!source_there) {
            return refused("the entry is neither at " + shown(move.source) + " nor, whole, at " +
                           shown(move.destination));
        }
        if (!partial_there && destination_there && record.stage == MoveStage::verified &&
            copy_whole(move.destination)) {
            // Put in place, but never said so: taken back, then dropped.
            if (auto unplaced = disk_->rename(move.destination, move.partial()); !unplaced) {
                return refused(unplaced.error());
            }
            return dropped("");
        }
        return partial_there ? dropped("") : undo(move);
    case MoveStage::dropping:
        return dropped("");
    case MoveStage::copied: {
        if (auto placed = placed_again(); !placed) {
            return placed;
        }
        if (!source_there) {
            if (!copy_whole(move.destination)) {
                return refused(shown(move.source) + " is gone, and the copy at " + shown(move.destination) +
                               " is not whole");
            }
            return finished();
        }
        const auto identity = identity_at(move.source);
        const auto stamp = disk_->stamp(move.source);
        if (identity != record.identity || !stamp || *stamp != record.stamp) {
            if (auto unplaced = disk_->rename(move.destination, move.partial()); !unplaced) {
                return refused(unplaced.error());
            }
            return dropped("");
        }
        record.stage = MoveStage::removing;
        if (auto saved = append_one(original); !saved) {
            return saved;
        }
        step("removing");
        return remove_source();
    }
    case MoveStage::removing:
        if (auto placed = placed_again(); !placed) {
            return placed;
        }
        // What is left of the source goes only once the copy is seen whole,
        // and only if it is what was copied, not one put there since: the
        // same file (all of its identity: a new file may get a freed inode's
        // number), or the same folder (whose size and time change as its
        // contents go).
        if (!copy_whole(move.destination)) {
            return refused("the copy at " + shown(move.destination) + " is not the entry any more; " +
                           shown(move.source) + " is left as it is");
        }
        if (source_there && record.identity) {
            const auto now = identity_at(move.source);
            const bool same =
                now && (now->kind == EntryIdentity::Kind::folder
                            ? now->device == record.identity->device &&
                                  now->inode == record.identity->inode && now->kind == record.identity->kind
                            : *now == *record.identity);
            if (!same) {
                return refused("what is at " + shown(move.source) +
                               " is not the entry that was copied (put there since?); it is left as it "
                               "is, and the copy stays at " +
                               shown(move.destination));
            }
        }
        return remove_source();
    case MoveStage::refilling:
        if (auto placed = placed_again(); !placed) {
            return placed;
        }
        refill(move, "an earlier removal failed");
        if (problems_.contains(original)) {
            return refused(move.error);
        }
        return {};
    }
    return {};
}

} // namespace vireloup
