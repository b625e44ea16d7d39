#pragma once

#include "common/platform.hpp"
#include "holding/holding_disk.hpp"
#include "holding/holding_place.hpp"
#include "holding/journal.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// Called after each step of a move, with the step's name: "planned",
// "renamed", "copying", "verified", "copied", "removing", "source-removed",
// "settled", and where a copy is given up, "refilling" and "dropping".
// Tests and the stop-point hook end the program here to check recovery.
using StepHook = std::function<void(std::string_view step)>;

struct HoldingOptions {
    Platform platform = host_platform();
    StepHook after_step;
    // When an entry comes in, ISO 8601 in UTC; the system clock by default.
    std::function<std::string()> now;
    // Where the holding folder lies beside an entry, by identity; the
    // system's lookup by default.
    std::shared_ptr<const IdentityLookup> identities;
};

// An entry the holding folder cannot settle by itself: in flight still, or
// a record this program would not have written; left as it is.
struct StuckEntry {
    JournalRecord record;
    std::string problem;
};

// A holding folder: plug-in entries moved out of the plug-in folders, each
// at its original absolute path made relative to the folder, and the journal
// of what it holds and what is in flight.
//
// The journal is this program's note, never an authority over paths: each
// record read is checked against what the program would have written, and
// nothing is removed before the program has seen that it is what was moved
// (the identity recorded before a rename, the digest of a copy, the stamp of
// a source before it goes). Every move is journaled before it begins and at
// each stage after, so that a stop at any instant, during a recovery too,
// leaves each entry whole in exactly one place once the folder is opened
// again. A move within one file system is one rename, no byte read. Across
// file systems the entry is copied beside its destination under a partial
// name (each byte read once, for the copy and its digest), flushed, renamed
// into place, and only then is the original removed, once seen unchanged.
// Moves of several entries share their journal writes and flushes, so that
// N entries cost N.
class HoldingFolder {
public:
    // Takes the folder for this process, reads its journal (none: an empty
    // one) and settles what a stopped program left in flight. `recovered`
    // gets one line per entry that was in flight or is refused: what was
    // done, or why it could not be settled (that entry then stays as it was,
    // for the next time, and is listed by stuck()). An error when the folder
    // cannot be taken or the journal is damaged or empty: then nothing is
    // touched.
    static std::expected<HoldingFolder, std::string> open(const std::string& folder, HoldingDisk& disk,
                                                          HoldingOptions options,
                                                          std::vector<std::string>& recovered);

    // Moves entries (absolute paths in plain form) into the folder, one
    // result each. An error names why it was refused or failed; the entry
    // then is where it was. Refused too: an entry that is or holds the
    // holding folder, or lies inside it, under any name (by identity).
    std::vector<std::expected<void, std::string>> hold(const std::vector<std::string>& originals);
    std::expected<void, std::string> hold(const std::string& original);

    // Moves held entries back to their original paths, making the folders
    // above them. An original path that is occupied again is refused, and
    // the entry stays held.
    std::vector<std::expected<void, std::string>> restore(const std::vector<std::string>& originals);
    std::expected<void, std::string> restore(const std::string& original);

    // The entries held, with nothing in flight, in the journal's order.
    [[nodiscard]] std::vector<JournalRecord> held() const;
    // The same without copies, valid until the folder changes.
    [[nodiscard]] std::vector<const JournalRecord*> held_in_order() const;

    // The entries in flight or refused, in the journal's order.
    [[nodiscard]] std::vector<StuckEntry> stuck() const;

    // An entry's place inside the folder.
    [[nodiscard]] std::string held_path(const JournalRecord& record) const;

    [[nodiscard]] const std::string& folder() const { return folder_; }

private:
    struct Move;

    HoldingFolder(std::string folder, HoldingDisk& disk, HoldingOptions options);

    std::expected<void, std::string> load(std::vector<std::string>& recovered);
    std::expected<void, std::string> append(const std::vector<const Move*>& moves);
    std::expected<void, std::string> append_one(const std::string& original);
    [[nodiscard]] std::string placement_problem(const std::string& original) const;
    void step(std::string_view name) const;
    std::expected<Move, std::string> plan_hold(const std::string& original);
    std::expected<Move, std::string> plan_restore(const std::string& original);
    // Plans each original, then moves those planned together; one result each.
    std::vector<std::expected<void, std::string>>
    plan_and_run(const std::vector<std::string>& originals,
                 const std::function<std::expected<Move, std::string>(const std::string&)>& plan);
    void run(std::vector<Move>& moves, std::vector<std::expected<void, std::string>>& results);
    void run_renames(std::vector<Move*>& moves);
    void run_copies(std::vector<Move*>& moves);
    void set_stage(const std::vector<Move*>& moves, MoveStage stage, std::string_view step_name);
    bool flush_folders(std::vector<Move*>& moves, bool sources, bool destinations);
    void fail(Move& move, const std::string& why);
    void drop(Move& move, const std::string& why);
    void refill(Move& move, const std::string& why);
    std::expected<void, std::string> undo(Move& move);
    std::expected<void, std::string> settle(Move& move);
    std::expected<void, std::string> recover(const std::string& original);
    [[nodiscard]] std::string location_problem(const JournalRecord& record) const;

    std::string folder_;
    HoldingDisk* disk_;
    HoldingOptions options_;
    std::shared_ptr<void> lock_;
    Journal journal_;
    std::map<std::string, std::string, std::less<>> problems_; // original -> why it is stuck
    bool broken_ = false;
    // The holding folder's own way up (holding_place.hpp), once looked up.
    mutable std::optional<std::vector<std::pair<std::string, NodeIdentity>>> way_up_;
};

// The current time in UTC as the journal keeps it ("2026-12-16T18:10:03Z").
std::string utc_timestamp_now();

} // namespace vireloup
