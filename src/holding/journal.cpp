#include "holding/journal.hpp"

#include "common/utf8_text.hpp"
#include "holding/held_path.hpp"
#include "inventory/plugin_entry_rules.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace vireloup {

namespace {

constexpr int first_version = 1;
constexpr int journal_version = 2;
constexpr std::string_view snapshot_head = "{\"vireloup_holding_folder\": 2, \"entries\": [\n";
constexpr std::string_view snapshot_tail = "]}\n";

constexpr std::array<std::pair<MoveStage, std::string_view>, 8> stage_names = {{
    {MoveStage::planned, "planned"},
    {MoveStage::copying, "copying"},
    {MoveStage::verified, "verified"},
    {MoveStage::copied, "copied"},
    {MoveStage::removing, "removing"},
    {MoveStage::refilling, "refilling"},
    {MoveStage::dropping, "dropping"},
    {MoveStage::source_removed, "source-removed"},
}};

constexpr std::array<std::pair<EntryIdentity::Kind, std::string_view>, 4> kind_names = {{
    {EntryIdentity::Kind::file, "file"},
    {EntryIdentity::Kind::folder, "folder"},
    {EntryIdentity::Kind::link, "link"},
    {EntryIdentity::Kind::other, "other"},
}};

std::string_view stage_text(MoveStage stage)
{
    for (const auto& [value, name] : stage_names) {
        if (value == stage) {
            return name;
        }
    }
    return "held";
}

// "held", or "hold-copied", "restore-planned"...; the first version knew
// four stages, its "copied" being this one's "removing".
bool read_state(std::string_view text, JournalRecord& record, bool first)
{
    if (text == "held") {
        record.stage = MoveStage::settled;
        record.direction = MoveDirection::hold;
        return true;
    }
    for (const auto& [direction, prefix] :
         {std::pair{MoveDirection::hold, std::string_view("hold-")},
          std::pair{MoveDirection::restore, std::string_view("restore-")}}) {
        if (!text.starts_with(prefix)) {
            continue;
        }
        const std::string_view rest = text.substr(prefix.size());
        for (const auto& [stage, name] : stage_names) {
            const bool known = !first || stage == MoveStage::planned || stage == MoveStage::copying ||
                               stage == MoveStage::copied || stage == MoveStage::source_removed;
            if (rest == name && known) {
                record.direction = direction;
                record.stage = first && stage == MoveStage::copied ? MoveStage::removing : stage;
                return true;
            }
        }
    }
    return false;
}

// The bytes of a path the journal escaped (see escaped_path).
std::optional<std::string> unescaped(const std::string& text)
{
    if (text.find('\0') == std::string::npos) {
        return text;
    }
    const auto digit = [](char c) -> int {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\0') {
            bytes += text[i];
            continue;
        }
        if (i + 2 >= text.size() || digit(text[i + 1]) < 0 || digit(text[i + 2]) < 0) {
            return std::nullopt;
        }
        bytes += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
        i += 2;
    }
    return bytes;
}

std::expected<EntryIdentity, std::string> read_identity(const nlohmann::json& member)
{
    EntryIdentity identity;
    const auto number = [&member](const char* key, auto& into) {
        const auto found = member.find(key);
        if (found == member.end() || !found->is_number_integer()) {
            return false;
        }
        into = found->get<std::remove_reference_t<decltype(into)>>();
        return true;
    };
    const auto kind = member.is_object() ? member.find("kind") : member.end();
    if (!member.is_object() || !number("device", identity.device) || !number("inode", identity.inode) ||
        !number("size", identity.size) || !number("modified_ns", identity.modified_ns) ||
        kind == member.end() || !kind->is_string()) {
        return std::unexpected(
            std::string("an identity without its device, inode, size, modified_ns and kind"));
    }
    const auto named = std::ranges::find(kind_names, kind->get<std::string>(),
                                         [](const auto& pair) { return std::string(pair.second); });
    if (named == kind_names.end()) {
        return std::unexpected("an identity of an unknown kind \"" + kind->get<std::string>() + "\"");
    }
    identity.kind = named->first;
    return identity;
}

std::expected<JournalRecord, std::string> read_record(const nlohmann::json& entry, bool first)
{
    if (!entry.is_object()) {
        return std::unexpected(std::string("an entry that is no object"));
    }
    const auto text_member = [&entry](const char* key) -> const std::string* {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* original = text_member("original");
    const std::string* held = text_member("held");
    const std::string* hash = text_member("hash");
    const std::string* held_at = text_member("held_at");
    const std::string* state = text_member("state");
    const std::string* method = text_member("method");
    const auto bytes = entry.find("bytes");
    if (original == nullptr || held == nullptr || hash == nullptr || held_at == nullptr || state == nullptr ||
        method == nullptr || bytes == entry.end() || !bytes->is_number_unsigned()) {
        return std::unexpected(std::string("an entry without its original, held, bytes, hash, held_at, "
                                           "state and method"));
    }
    JournalRecord record;
    const auto original_bytes = unescaped(*original);
    const auto held_bytes = unescaped(*held);
    if (!original_bytes || !held_bytes) {
        return std::unexpected("a path with a broken escape: " + well_formed_utf8(*original));
    }
    record.original = *original_bytes;
    record.held = *held_bytes;
    record.hash = *hash;
    record.held_at = *held_at;
    record.bytes = bytes->get<std::uint64_t>();
    record.first_version = first;
    if (!read_state(*state, record, first)) {
        return std::unexpected("an unknown state \"" + *state + "\" for " + *original);
    }
    if (*method == "rename") {
        record.method = MoveMethod::rename;
    } else if (*method == "copy") {
        record.method = MoveMethod::copy;
    } else {
        return std::unexpected("an unknown method \"" + *method + "\" for " + *original);
    }
    if (const auto identity = entry.find("identity"); identity != entry.end()) {
        auto read = read_identity(*identity);
        if (!read) {
            return std::unexpected(read.error() + " for " + *original);
        }
        record.identity = *read;
    }
    if (const auto stamp = entry.find("stamp"); stamp != entry.end()) {
        if (!stamp->is_string()) {
            return std::unexpected("a stamp that is no text for " + *original);
        }
        record.stamp = stamp->get<std::string>();
    }
    if (const auto older = entry.find("first_version"); older != entry.end()) {
        if (!older->is_boolean()) {
            return std::unexpected("a first_version that is no true or false for " + *original);
        }
        record.first_version = record.first_version || older->get<bool>();
    }
    return record;
}

std::expected<nlohmann::json, std::string> parse_line(std::string_view line)
{
    try {
        return nlohmann::json::parse(line);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("a line that is no JSON: ") + error.what());
    }
}

// The first version's journal: one JSON document. Each entry is taken out
// as soon as the parser has it, so that the document is never held whole.
std::expected<Journal, std::string> parse_first_version(std::string_view text)
{
    Journal journal;
    std::string damage;
    bool in_entries = false;
    const auto take = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (depth == 1 && event == Event::key) {
            in_entries = parsed == "entries";
            return true;
        }
        const bool element =
            depth == 2 && in_entries &&
            (event == Event::object_end || event == Event::array_end || event == Event::value);
        if (!element) {
            return true;
        }
        if (damage.empty()) {
            auto record = read_record(parsed, true);
            if (!record) {
                damage = "the journal holds " + record.error();
            } else if (journal.find(record->original) != nullptr) {
                damage = "the journal holds two entries for " + well_formed_utf8(record->original);
            } else {
                journal.put(std::move(*record));
            }
        }
        return false; // taken: not kept in the document
    };
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text, take);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("the journal is no JSON: ") + error.what());
    }
    if (!document.is_object()) {
        return std::unexpected(std::string("the journal is no JSON object"));
    }
    const auto version = document.find("vireloup_holding_folder");
    if (version == document.end() || !version->is_number_integer() || version->get<int>() != first_version) {
        return std::unexpected(std::string("the journal is not one this version of Vireloup keeps"));
    }
    const auto entries = document.find("entries");
    if (entries == document.end() || !entries->is_array()) {
        return std::unexpected(std::string("the journal has no list of entries"));
    }
    if (!damage.empty()) {
        return std::unexpected(damage);
    }
    return journal;
}

// The lines of a text, each without its line break; `whole_last` false when
// the text does not end in one.
std::vector<std::string_view> lines_of(std::string_view text, bool& whole_last)
{
    std::vector<std::string_view> lines;
    whole_last = text.empty() || text.back() == '\n';
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

JournalRecord* Journal::find(std::string_view original)
{
    const auto found = slots_.find(original);
    return found == slots_.end() ? nullptr : &found->second.record;
}

const JournalRecord* Journal::find(std::string_view original) const
{
    const auto found = slots_.find(original);
    return found == slots_.end() ? nullptr : &found->second.record;
}

void Journal::put(JournalRecord record)
{
    if (JournalRecord* there = find(record.original)) {
        *there = std::move(record);
        return;
    }
    std::string key = record.original;
    slots_.emplace(std::move(key), Slot{next_order_++, std::move(record)});
}

void Journal::erase(std::string_view original)
{
    if (const auto found = slots_.find(original); found != slots_.end()) {
        slots_.erase(found);
    }
}

std::vector<const JournalRecord*> Journal::in_order() const
{
    std::vector<const Slot*> slots;
    slots.reserve(slots_.size());
    for (const auto& [original, slot] : slots_) {
        slots.push_back(&slot);
    }
    std::ranges::sort(slots, {}, &Slot::order);
    std::vector<const JournalRecord*> records;
    records.reserve(slots.size());
    for (const Slot* slot : slots) {
        records.push_back(&slot->record);
    }
    return records;
}

bool operator==(const Journal& a, const Journal& b)
{
    const auto left = a.in_order();
    const auto right = b.in_order();
    return std::ranges::equal(left, right,
                              [](const JournalRecord* x, const JournalRecord* y) { return *x == *y; });
}

std::string state_name(const JournalRecord& record)
{
    if (record.stage == MoveStage::settled) {
        return "held";
    }
    return std::string(record.direction == MoveDirection::hold ? "hold-" : "restore-") +
           std::string(stage_text(record.stage));
}

std::string journal_line(const JournalRecord& record)
{
    nlohmann::ordered_json line = {{"original", escaped_path(record.original)},
                                   {"held", escaped_path(record.held)},
                                   {"bytes", record.bytes},
                                   {"hash", record.hash},
                                   {"held_at", record.held_at},
                                   {"state", state_name(record)},
                                   {"method", record.method == MoveMethod::rename ? "rename" : "copy"}};
    if (record.identity) {
        const EntryIdentity& identity = *record.identity;
        const auto kind = std::ranges::find(kind_names, identity.kind,
                                            &std::pair<EntryIdentity::Kind, std::string_view>::first);
        line["identity"] = {{"device", identity.device},
                            {"inode", identity.inode},
                            {"size", identity.size},
                            {"modified_ns", identity.modified_ns},
                            {"kind", std::string(kind->second)}};
    }
    if (!record.stamp.empty()) {
        line["stamp"] = record.stamp;
    }
    if (record.first_version) {
        line["first_version"] = true;
    }
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string erase_line(std::string_view original)
{
    const nlohmann::ordered_json line = {{"erase", escaped_path(original)}};
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string journal_text(const Journal& journal)
{
    std::string text(snapshot_head);
    const auto records = journal.in_order();
    for (std::size_t i = 0; i < records.size(); ++i) {
        text += journal_line(*records[i]);
        text += i + 1 < records.size() ? ",\n" : "\n";
    }
    text += snapshot_tail;
    return text;
}

std::expected<Journal, std::string> parse_journal(std::string_view text)
{
    if (text.empty()) {
        return std::unexpected(
            std::string("the journal is empty (an interrupted write of another program?)"));
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected(std::string("the journal starts with a byte-order mark"));
    }
    if (!text.starts_with(snapshot_head)) {
        return parse_first_version(text);
    }
    bool whole_last = false;
    const auto lines = lines_of(text.substr(snapshot_head.size()), whole_last);
    if (!whole_last || lines.empty() || std::string(lines.back()) + "\n" != snapshot_tail) {
        return std::unexpected(std::string("the journal ends before its end (it was cut short)"));
    }
    Journal journal;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string_view line = lines[i];
        const bool last = i + 2 == lines.size();
        if (!last && !line.ends_with(',')) {
            return std::unexpected("the journal's line " + std::to_string(i + 2) +
                                   " does not end in a comma");
        }
        if (!last) {
            line.remove_suffix(1);
        }
        const auto entry = parse_line(line);
        if (!entry) {
            return std::unexpected("the journal's line " + std::to_string(i + 2) + " is " + entry.error());
        }
        auto record = read_record(*entry, false);
        if (!record) {
            return std::unexpected("the journal holds " + record.error());
        }
        if (journal.find(record->original) != nullptr) {
            return std::unexpected("the journal holds two entries for " + well_formed_utf8(record->original));
        }
        journal.put(std::move(*record));
    }
    return journal;
}

std::expected<void, std::string> replay_log(std::string_view text, Journal& journal)
{
    bool whole_last = false;
    const auto lines = lines_of(text, whole_last);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 == lines.size() && !whole_last) {
            break; // cut by a stop while it was written: nothing it names was done
        }
        const std::string where = "the journal's log, line " + std::to_string(i + 1) + ", ";
        const auto entry = parse_line(lines[i]);
        if (!entry || !entry->is_object()) {
            return std::unexpected(where + (entry ? std::string("is no object") : entry.error()));
        }
        if (const auto erase = entry->find("erase"); erase != entry->end()) {
            const auto original = erase->is_string() ? unescaped(erase->get<std::string>()) : std::nullopt;
            if (!original || entry->size() != 1) {
                return std::unexpected(where + "erases nothing it names");
            }
            journal.erase(*original);
            continue;
        }
        auto record = read_record(*entry, false);
        if (!record) {
            return std::unexpected(where + "holds " + record.error());
        }
        journal.put(std::move(*record));
    }
    return {};
}

std::optional<std::string> record_problem(const JournalRecord& record, Platform platform)
{
    const auto derived = held_relative_path(record.original, platform);
    if (!derived) {
        return "its original is " + derived.error();
    }
    if (*derived != record.held) {
        return "its held path " + well_formed_utf8(record.held) + " is not the one its original gives (" +
               well_formed_utf8(*derived) + ")";
    }
    const auto slash =
        platform == Platform::Windows ? record.original.find_last_of("/\\") : record.original.rfind('/');
    const std::string_view name = std::string_view(record.original).substr(slash + 1);
    if (!entry_kind_of(name, platform)) {
        return "its original names no plug-in entry";
    }
    return std::nullopt;
}

} // namespace vireloup
