#pragma once

#include "common/platform.hpp"
#include "holding/holding_disk.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// Which way an entry is moving: into the holding folder or back out.
enum class MoveDirection { hold, restore };

// How far a move has gone. Every stage is written to the journal before the
// step that follows it, so that a stop at any instant leaves a record of what
// may be half done ("source" is where the entry comes from, "destination"
// where it goes; "the partial" the copy's name beside the destination):
// planned         nothing touched yet (a rename may have happened since)
// copying         the partial may exist, half made; the source is whole
// verified        the partial is whole and flushed, its digest recorded
// copied          the copy is at the destination; the source is untouched
// removing        the source is being removed: it may be partly gone
// refilling       its removal failed part-way: the source is being made
//                 whole again from the copy
// dropping        the source is whole; the partial (the only copy there is)
//                 is being removed
// source_removed  the source is gone; only the record is behind
// settled         nothing in flight: the entry is held
enum class MoveStage {
    planned,
    copying,
    verified,
    copied,
    removing,
    refilling,
    dropping,
    source_removed,
    settled
};

// Same file system: one rename. Another: copy, verify, flush, remove.
enum class MoveMethod { rename, copy };

// One entry the holding folder holds, or is moving in or out.
struct JournalRecord {
    std::string original;    // the entry's absolute path outside, its bytes as they are
    std::string held;        // its path inside the holding folder, relative, '/'-separated
    std::uint64_t bytes = 0; // the sum of its files' sizes
    // The digest of its tree's contents (see TreeDigest) as the last copy
    // read them; empty when it only ever moved by rename.
    std::string hash;
    std::string held_at; // when it came in, ISO 8601 in UTC ("2026-12-16T18:10:03Z")
    MoveDirection direction = MoveDirection::hold;
    MoveStage stage = MoveStage::planned;
    MoveMethod method = MoveMethod::rename;
    // The source as it was looked at before the move (held: the entry where
    // it is held); none in journals of the first version.
    std::optional<EntryIdentity> identity;
    std::string stamp; // the source's stamp as the copy read it (see CopiedTree)
    // Written by the first version, whose "copying" may have the copy in
    // place already and whose hashes are its only proof.
    bool first_version = false;
    friend bool operator==(const JournalRecord&, const JournalRecord&) = default;
};

// The records of a holding folder by original path, in the order they came.
class Journal {
public:
    [[nodiscard]] JournalRecord* find(std::string_view original);
    [[nodiscard]] const JournalRecord* find(std::string_view original) const;
    // A new record at the end; one already there for the original is replaced in place.
    void put(JournalRecord record);
    void erase(std::string_view original);
    [[nodiscard]] std::size_t size() const { return slots_.size(); }
    // Every record in the journal's order.
    [[nodiscard]] std::vector<const JournalRecord*> in_order() const;
    friend bool operator==(const Journal& a, const Journal& b);

private:
    struct Slot {
        std::uint64_t order = 0;
        JournalRecord record;
    };
    std::map<std::string, Slot, std::less<>> slots_;
    std::uint64_t next_order_ = 0;
};

// The journal's file (a snapshot) and the log of changes appended since.
// The snapshot is a JSON document with one record a line, so that it is read
// a line at a time; the log holds one JSON object a line: a record as it is
// now, or {"erase": ORIGINAL}. Paths that are not UTF-8 are escaped as the
// JSON outputs escape them (a byte as U+0000 and two hexadecimal digits).
std::string journal_text(const Journal& journal);
std::string journal_line(const JournalRecord& record);
std::string erase_line(std::string_view original);

// Reads what journal_text writes, and the first version's journal; anything
// else (a record with a missing or mistyped member, an unknown state, two
// records of one original, an empty text) is an error that names it, so
// that nothing is moved on the word of a damaged journal.
std::expected<Journal, std::string> parse_journal(std::string_view text);

// Applies a log's lines to the journal in order. A last line without its
// line break (a stop while it was written, before anything it announced was
// done) is passed over; any other damage is an error.
std::expected<void, std::string> replay_log(std::string_view text, Journal& journal);

// Why a record is not one this program would have written, or nothing: the
// original absolute and plug-in entry by its name, the held path the one
// derived from it. A record that fails is left alone.
std::optional<std::string> record_problem(const JournalRecord& record, Platform platform);

// The record's state as the journal spells it: "held", or the direction and
// stage ("hold-copying", "restore-copied"...).
std::string state_name(const JournalRecord& record);

} // namespace vireloup
