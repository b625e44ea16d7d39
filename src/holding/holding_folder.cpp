#include "holding/holding_folder.hpp"

#include "holding/held_path.hpp"

#include <ctime>
#include <utility>

namespace vireloup {

namespace {

// A journal this program writes holds a few hundred bytes per entry.
constexpr std::uint64_t journal_limit = std::uint64_t{64} << 20;

std::string parent_of(const std::string& path)
{
    return parent_path(path);
}

std::unexpected<std::string> refused(const std::string& text)
{
    return std::unexpected(text);
}

} // namespace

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
    const std::string journal_path = held_location(folder, std::string(journal_name));
    const auto text = disk.read_journal(journal_path, journal_limit);
    if (!text) {
        return std::unexpected(text.error());
    }
    if (text->has_value()) {
        auto journal = parse_journal(**text);
        if (!journal) {
            return std::unexpected(journal_path + ": " + journal.error());
        }
        holding.journal_ = std::move(*journal);
    }
    // A folder of another system's entries is refused whole, before anything is touched.
    for (const JournalRecord& record : holding.journal_.records) {
        if (const auto foreign = foreign_original(record.original, holding.options_.platform)) {
            return std::unexpected(folder + ": refused as a holding folder here: " + *foreign);
        }
    }
    // What a stopped program left in flight, settled one entry at a time.
    std::vector<std::string> in_flight;
    for (const JournalRecord& record : holding.journal_.records) {
        if (record.stage != MoveStage::settled) {
            in_flight.push_back(record.original);
        }
    }
    const StepHook hook = std::exchange(holding.options_.after_step, nullptr);
    for (const std::string& original : in_flight) {
        JournalRecord* record = holding.journal_.find(original);
        const std::string was = state_name(*record);
        const auto settled = holding.recover(*record);
        if (holding.broken_) {
            return std::unexpected(settled.error());
        }
        const JournalRecord* now = holding.journal_.find(original);
        const std::string became = now == nullptr ? "not held" : state_name(*now);
        recovered.push_back(original + ": was " + was + ", " +
                            (settled ? "now " + became : "left " + became + ": " + settled.error()));
    }
    holding.options_.after_step = hook;
    return holding;
}

std::string HoldingFolder::held_path(const JournalRecord& record) const
{
    return held_location(folder_, record.held);
}

std::vector<JournalRecord> HoldingFolder::held() const
{
    std::vector<JournalRecord> settled;
    for (const JournalRecord& record : journal_.records) {
        if (record.stage == MoveStage::settled) {
            settled.push_back(record);
        }
    }
    return settled;
}

void HoldingFolder::step(std::string_view name) const
{
    if (options_.after_step) {
        options_.after_step(name);
    }
}

std::expected<void, std::string> HoldingFolder::save()
{
    const auto written =
        disk_->write_journal(held_location(folder_, std::string(journal_name)), journal_text(journal_));
    if (!written) {
        // What is on the disk is behind what is in memory: only opening the
        // folder again may go on from it.
        broken_ = true;
        return std::unexpected("the journal could not be written, so nothing more is moved: " +
                               written.error());
    }
    return {};
}

std::expected<void, std::string> HoldingFolder::hold(const std::string& original)
{
    if (broken_) {
        return refused(original + ": not moved: the holding folder's journal could not be written");
    }
    if (const JournalRecord* record = journal_.find(original)) {
        return refused(original + ": already in this holding folder (" + state_name(*record) + ")");
    }
    auto relative = held_relative_path(original, options_.platform);
    if (!relative) {
        return refused(relative.error());
    }
    if (path_is_within(folder_, original)) {
        return refused(original + ": refused: the holding folder lies inside it");
    }
    if (path_is_within(original, folder_)) {
        return refused(original + ": refused: it lies inside the holding folder");
    }
    if (!disk_->exists(original)) {
        return refused(original + ": nothing there to hold");
    }
    const std::string destination = held_location(folder_, *relative);
    if (disk_->exists(destination) || disk_->exists(destination + std::string(partial_suffix))) {
        return refused(original + ": refused: the holding folder already has something at " + destination);
    }
    if (auto removable = disk_->check_removable(original, true); !removable) {
        return refused(original + ": refused: it cannot be taken away: " + removable.error());
    }
    if (auto made = disk_->make_folders(parent_of(destination)); !made) {
        return refused(original + ": not moved: " + made.error());
    }
    const auto not_moved = [&](const std::string& why) {
        disk_->prune_empty_folders(parent_of(destination), folder_);
        return refused(original + ": not moved: " + why);
    };
    const auto same = disk_->same_file_system(original, parent_of(destination));
    if (!same) {
        return not_moved(same.error());
    }
    const auto digest = disk_->digest(original);
    if (!digest) {
        return not_moved(digest.error());
    }
    JournalRecord record;
    record.original = original;
    record.held = std::move(*relative);
    record.bytes = digest->bytes;
    record.hash = digest->hash;
    record.held_at = options_.now();
    record.direction = MoveDirection::hold;
    record.stage = MoveStage::planned;
    record.method = *same ? MoveMethod::rename : MoveMethod::copy;
    journal_.records.push_back(std::move(record));
    if (auto saved = save(); !saved) {
        return refused(original + ": not moved: " + saved.error());
    }
    step("planned");
    return move(*journal_.find(original));
}

std::expected<void, std::string> HoldingFolder::restore(const std::string& original)
{
    if (broken_) {
        return refused(original + ": not restored: the holding folder's journal could not be written");
    }
    JournalRecord* record = journal_.find(original);
    if (record == nullptr) {
        return refused(original + ": not in this holding folder");
    }
    if (record->stage != MoveStage::settled) {
        return refused(original + ": not restored: it is still " + state_name(*record));
    }
    if (disk_->exists(original)) {
        return refused(original + ": not restored: the path is occupied again; the entry stays held");
    }
    const std::string source = held_path(*record);
    if (!disk_->exists(source)) {
        return refused(original + ": not restored: the holding folder no longer has it at " + source);
    }
    if (auto removable = disk_->check_removable(source, true); !removable) {
        return refused(original + ": not restored: " + removable.error());
    }
    if (auto made = disk_->make_folders(parent_of(original)); !made) {
        return refused(original + ": not restored: " + made.error());
    }
    const auto same = disk_->same_file_system(source, parent_of(original));
    if (!same) {
        return refused(original + ": not restored: " + same.error());
    }
    if (!*same) {
        // The copy is compared with what is held now.
        const auto digest = disk_->digest(source);
        if (!digest) {
            return refused(original + ": not restored: " + digest.error());
        }
        record->bytes = digest->bytes;
        record->hash = digest->hash;
    }
    record->direction = MoveDirection::restore;
    record->stage = MoveStage::planned;
    record->method = *same ? MoveMethod::rename : MoveMethod::copy;
    if (auto saved = save(); !saved) {
        return refused(original + ": not restored: " + saved.error());
    }
    step("planned");
    return move(*journal_.find(original));
}

std::expected<void, std::string> HoldingFolder::move(JournalRecord& record)
{
    const std::string original = record.original;
    const bool holding = record.direction == MoveDirection::hold;
    const std::string source = holding ? original : held_path(record);
    const std::string destination = holding ? held_path(record) : original;
    const std::string verb = holding ? "not moved: " : "not restored: ";
    const auto failed = [&](const std::string& why) -> std::expected<void, std::string> {
        if (auto undone = undo(original); !undone) {
            return refused(original + ": " + verb + why + "; " + undone.error());
        }
        return refused(original + ": " + verb + why);
    };

    if (record.method == MoveMethod::rename) {
        auto renamed = disk_->rename(source, destination);
        if (renamed) {
            renamed = disk_->flush_folder(parent_of(destination));
        }
        if (renamed) {
            renamed = disk_->flush_folder(parent_of(source));
        }
        if (renamed) {
            step("renamed");
            return finish(original);
        }
        // Two mounts of one file system refuse a rename between them: the
        // copy's way then, when nothing has moved.
        if (!disk_->exists(source) || disk_->exists(destination)) {
            return failed(renamed.error());
        }
        const auto digest = disk_->digest(source);
        if (!digest) {
            return failed(renamed.error());
        }
        record.bytes = digest->bytes;
        record.hash = digest->hash;
        record.method = MoveMethod::copy;
    }

    record.stage = MoveStage::copying;
    if (auto saved = save(); !saved) {
        return refused(original + ": " + verb + saved.error());
    }
    step("copying");
    const std::string partial = destination + std::string(partial_suffix);
    const auto drop_partial = [&](const std::string& why) {
        if (auto removed = disk_->remove_tree(partial); !removed) {
            return failed(why + "; the partial copy could not be removed: " + removed.error());
        }
        return failed(why);
    };
    if (auto copied = disk_->copy_tree(source, partial); !copied) {
        return drop_partial("the copy failed: " + copied.error());
    }
    const auto digest = disk_->digest(partial);
    if (!digest) {
        return drop_partial("the copy could not be read back: " + digest.error());
    }
    const JournalRecord& planned = *journal_.find(original);
    if (digest->bytes != planned.bytes || digest->hash != planned.hash) {
        return drop_partial("the copy differs from " + source + " (did it change meanwhile?)");
    }
    if (auto flushed = disk_->flush_tree(partial); !flushed) {
        return drop_partial("the copy could not be flushed to the disk: " + flushed.error());
    }
    if (auto placed = disk_->rename(partial, destination);
        !placed || !disk_->flush_folder(parent_of(destination))) {
        return drop_partial(placed ? std::string("the copy could not be flushed") : placed.error());
    }
    step("verified");
    journal_.find(original)->stage = MoveStage::copied;
    if (auto saved = save(); !saved) {
        return refused(original + ": " + verb + saved.error());
    }
    step("copied");
    return complete_copy(*journal_.find(original));
}

std::expected<void, std::string> HoldingFolder::complete_copy(JournalRecord& record)
{
    const std::string original = record.original;
    const bool holding = record.direction == MoveDirection::hold;
    const std::string source = holding ? original : held_path(record);
    const std::string destination = holding ? held_path(record) : original;
    if (auto removed = disk_->remove_tree(source); !removed) {
        return refused(original + ": whole at " + destination + ", but " + source +
                       " could not be removed (the next command on this holding folder tries again): " +
                       removed.error());
    }
    step("source-removed");
    journal_.find(original)->stage = MoveStage::source_removed;
    if (auto saved = save(); !saved) {
        return refused(original + ": " + saved.error());
    }
    return finish(original);
}

std::expected<void, std::string> HoldingFolder::finish(const std::string& original)
{
    JournalRecord* record = journal_.find(original);
    if (record->direction == MoveDirection::restore) {
        // The folders that only led to it go with it.
        disk_->prune_empty_folders(parent_of(held_path(*record)), folder_);
        journal_.erase(original);
    } else {
        record->stage = MoveStage::settled;
    }
    if (auto saved = save(); !saved) {
        return refused(original + ": " + saved.error());
    }
    step("settled");
    return {};
}

std::expected<void, std::string> HoldingFolder::undo(const std::string& original)
{
    JournalRecord* record = journal_.find(original);
    if (record->direction == MoveDirection::hold) {
        // The folders made to lead to it go again.
        disk_->prune_empty_folders(parent_of(held_path(*record)), folder_);
        journal_.erase(original);
    } else {
        record->direction = MoveDirection::hold;
        record->stage = MoveStage::settled;
    }
    return save();
}

std::expected<void, std::string> HoldingFolder::recover(JournalRecord& record)
{
    const std::string original = record.original;
    const bool holding = record.direction == MoveDirection::hold;
    const std::string source = holding ? original : held_path(record);
    const std::string destination = holding ? held_path(record) : original;
    const std::string partial = destination + std::string(partial_suffix);
    const bool source_there = disk_->exists(source);
    const bool destination_there = disk_->exists(destination);

    const auto matches = [&](const std::string& path) {
        const auto digest = disk_->digest(path);
        return digest && digest->bytes == record.bytes && digest->hash == record.hash;
    };
    switch (record.stage) {
    case MoveStage::settled:
        return {};
    case MoveStage::source_removed:
        return finish(original);
    case MoveStage::copied:
        // The copy was whole when this was written: what is left of the
        // source goes, once the copy is seen to be whole still.
        if (!destination_there || !matches(destination)) {
            return refused("the copy at " + destination + " is not the entry any more; " + source +
                           " is left as it is");
        }
        return complete_copy(record);
    case MoveStage::planned:
    case MoveStage::copying:
        break;
    }
    if (disk_->exists(partial)) {
        if (auto removed = disk_->remove_tree(partial); !removed) {
            return refused("the partial copy could not be removed: " + removed.error());
        }
    }
    if (record.method == MoveMethod::rename && record.stage == MoveStage::planned && !source_there &&
        destination_there) {
        return finish(original); // the rename happened
    }
    if (record.method == MoveMethod::copy && record.stage == MoveStage::copying && !source_there &&
        destination_there && matches(destination)) {
        return finish(original); // only the source's removal was never journaled
    }
    if (!source_there) {
        return refused("the entry is neither at " + source + " nor at " + destination);
    }
    // A whole copy put in place before the stop is this entry's own: it goes.
    if (record.method == MoveMethod::copy && record.stage == MoveStage::copying && destination_there &&
        matches(destination)) {
        if (auto removed = disk_->remove_tree(destination); !removed) {
            return refused("the copy at " + destination + " could not be removed: " + removed.error());
        }
    }
    return undo(original);
}

} // namespace vireloup
