#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// Which way an entry is moving: into the holding folder or back out.
enum class MoveDirection { hold, restore };

// How far a move has gone. Every stage is written to the journal before the
// step that follows it, so that a stop at any instant leaves a record of what
// may be half done:
// planned         nothing touched yet (a rename may have happened since)
// copying         a copy is being made beside its destination, under a
//                 partial name; the source is whole
// copied          the copy is whole, verified, flushed and in place; the
//                 source may be partly removed
// source_removed  the source is gone; only the record is behind
// settled         nothing in flight: the entry is held
enum class MoveStage { planned, copying, copied, source_removed, settled };

// Same file system: one rename. Another: copy, verify, flush, remove.
enum class MoveMethod { rename, copy };

// One entry the holding folder holds, or is moving in or out.
struct JournalRecord {
    std::string original;    // the entry's absolute path outside
    std::string held;        // its path inside the holding folder, relative, '/'-separated
    std::uint64_t bytes = 0; // the sum of its files' sizes
    std::string hash;        // its tree's SHA-256 (names, kinds, modes, contents, link targets)
    std::string held_at;     // when it came in, ISO 8601 in UTC ("2026-12-16T18:10:03Z")
    MoveDirection direction = MoveDirection::hold;
    MoveStage stage = MoveStage::planned;
    MoveMethod method = MoveMethod::rename;
    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

struct Journal {
    std::vector<JournalRecord> records;
    friend bool operator==(const Journal&, const Journal&) = default;

    // The record of an original path, or nullptr.
    [[nodiscard]] JournalRecord* find(std::string_view original);
    [[nodiscard]] const JournalRecord* find(std::string_view original) const;
    void erase(std::string_view original);
};

// The journal as the JSON text kept in the holding folder.
std::string journal_text(const Journal& journal);

// Reads what journal_text writes; anything else (a record with a missing or
// mistyped member, an unknown state, a held path that leaves the folder, two
// records of one original) is an error that names it, so that nothing is
// moved on the word of a damaged journal.
std::expected<Journal, std::string> parse_journal(std::string_view text);

// The record's state as the journal spells it: "held", or the direction and
// stage ("hold-copying", "restore-copied"...).
std::string state_name(const JournalRecord& record);

} // namespace vireloup
