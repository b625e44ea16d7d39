#pragma once

#include "common/platform.hpp"
#include "holding/holding_disk.hpp"
#include "holding/holding_place.hpp"
#include "holding/journal.hpp"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// Called after each step of a move, with the step's name: "planned",
// "renamed", "copying", "verified", "copied", "source-removed", "settled".
// Tests and the stop-point hook end the program here to check recovery.
using StepHook = std::function<void(std::string_view step)>;

struct HoldingOptions {
    Platform platform = host_platform();
    StepHook after_step;
    // When an entry comes in, ISO 8601 in UTC; the system clock by default.
    std::function<std::string()> now;
    // Where the holding folder lies and what lies on the way down to an
    // entry's place in it, by identity; the system's lookup by default.
    std::shared_ptr<const IdentityLookup> identities;
};

// A holding folder: plug-in entries moved out of the plug-in folders, each
// at its original absolute path made relative to the folder, and the journal
// of what it holds and what is in flight.
//
// Every move is journaled before it begins and at each stage after, so that a
// stop at any instant leaves each entry whole in exactly one place once the
// folder is opened again: opening finishes or undoes whatever was in flight.
// A move within one file system is one rename. Across file systems the entry
// is copied beside its destination under a partial name, compared with the
// original (sizes and SHA-256 over names, kinds, modes, contents and link
// targets), flushed, renamed into place, and only then is the original
// removed. A failed copy is removed; the original stays.
class HoldingFolder {
public:
    // Takes the folder for this process, reads its journal (none: an empty
    // one) and settles what a stopped program left in flight. `recovered`
    // gets one line per entry that was in flight: what was done, or why it
    // could not be settled (that entry then stays as it was, for the next
    // time). An error when the folder cannot be taken or the journal is
    // damaged: then nothing is touched.
    static std::expected<HoldingFolder, std::string> open(const std::string& folder, HoldingDisk& disk,
                                                          HoldingOptions options,
                                                          std::vector<std::string>& recovered);

    // Moves an entry (an absolute path in plain form) into the folder. The
    // error names why it was refused or failed; the entry then is where it was.
    // Refused too: an entry that holds the holding folder (under any name),
    // and a place in the folder reached through a link or a file there.
    std::expected<void, std::string> hold(const std::string& original);

    // Moves a held entry back to its original path, making the folders
    // above it. An original path that is occupied again is refused, and the
    // entry stays held.
    std::expected<void, std::string> restore(const std::string& original);

    // The entries held, with nothing in flight, in the journal's order.
    [[nodiscard]] std::vector<JournalRecord> held() const;

    // An entry's place inside the folder.
    [[nodiscard]] std::string held_path(const JournalRecord& record) const;

    [[nodiscard]] const std::string& folder() const { return folder_; }

private:
    HoldingFolder(std::string folder, HoldingDisk& disk, HoldingOptions options);

    std::expected<void, std::string> save();
    std::expected<void, std::string> check_placement(const std::string& original,
                                                     const std::string& destination) const;
    void step(std::string_view name) const;
    std::expected<void, std::string> move(JournalRecord& record);
    std::expected<void, std::string> recover(JournalRecord& record);
    std::expected<void, std::string> finish(const std::string& original);
    std::expected<void, std::string> undo(const std::string& original);
    std::expected<void, std::string> complete_copy(JournalRecord& record);

    std::string folder_;
    HoldingDisk* disk_;
    HoldingOptions options_;
    std::shared_ptr<void> lock_;
    Journal journal_;
    bool broken_ = false;
};

// The current time in UTC as the journal keeps it ("2026-12-16T18:10:03Z").
std::string utc_timestamp_now();

} // namespace vireloup
