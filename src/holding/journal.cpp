#include "holding/journal.hpp"

#include "holding/held_path.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace vireloup {

namespace {

constexpr int journal_version = 1;

constexpr std::array<std::pair<MoveStage, std::string_view>, 4> stage_names = {{
    {MoveStage::planned, "planned"},
    {MoveStage::copying, "copying"},
    {MoveStage::copied, "copied"},
    {MoveStage::source_removed, "source-removed"},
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

// "held", or "hold-copied", "restore-planned"...
bool read_state(std::string_view text, JournalRecord& record)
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
            if (rest == name) {
                record.direction = direction;
                record.stage = stage;
                return true;
            }
        }
    }
    return false;
}

std::expected<JournalRecord, std::string> read_record(const nlohmann::json& entry)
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
    record.original = *original;
    record.held = *held;
    record.hash = *hash;
    record.held_at = *held_at;
    record.bytes = bytes->get<std::uint64_t>();
    if (!read_state(*state, record)) {
        return std::unexpected("an unknown state \"" + *state + "\" for " + record.original);
    }
    if (*method == "rename") {
        record.method = MoveMethod::rename;
    } else if (*method == "copy") {
        record.method = MoveMethod::copy;
    } else {
        return std::unexpected("an unknown method \"" + *method + "\" for " + record.original);
    }
    // The held path is joined to the holding folder: it must stay inside it.
    const bool leaves = record.held.empty() || record.held.front() == '/' || record.held.front() == '\\' ||
                        record.held.find('\0') != std::string::npos ||
                        record.held.starts_with(journal_name) ||
                        std::ranges::any_of(std::vector<std::string>{"../", "..\\"},
                                            [&](const std::string& up) {
                                                return record.held.starts_with(up) ||
                                                       record.held.find("/" + up) != std::string::npos ||
                                                       record.held.find("\\" + up) != std::string::npos;
                                            }) ||
                        record.held == ".." || record.held.ends_with("/..") || record.held.ends_with("\\..");
    if (leaves || record.original.empty()) {
        return std::unexpected("a held path that leaves the holding folder: " + record.held);
    }
    return record;
}

} // namespace

JournalRecord* Journal::find(std::string_view original)
{
    const auto found = std::ranges::find(records, original, &JournalRecord::original);
    return found == records.end() ? nullptr : &*found;
}

const JournalRecord* Journal::find(std::string_view original) const
{
    const auto found = std::ranges::find(records, original, &JournalRecord::original);
    return found == records.end() ? nullptr : &*found;
}

void Journal::erase(std::string_view original)
{
    std::erase_if(records, [original](const JournalRecord& record) { return record.original == original; });
}

std::string state_name(const JournalRecord& record)
{
    if (record.stage == MoveStage::settled) {
        return "held";
    }
    return std::string(record.direction == MoveDirection::hold ? "hold-" : "restore-") +
           std::string(stage_text(record.stage));
}

std::string journal_text(const Journal& journal)
{
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const JournalRecord& record : journal.records) {
        entries.push_back({{"original", record.original},
                           {"held", record.held},
                           {"bytes", record.bytes},
                           {"hash", record.hash},
                           {"held_at", record.held_at},
                           {"state", state_name(record)},
                           {"method", record.method == MoveMethod::rename ? "rename" : "copy"}});
    }
    const nlohmann::ordered_json document = {{"vireloup_holding_folder", journal_version},
                                             {"entries", std::move(entries)}};
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

std::expected<Journal, std::string> parse_journal(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF")) {
        return std::unexpected(std::string("the journal starts with a byte-order mark"));
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string("the journal is no JSON: ") + error.what());
    }
    if (!document.is_object()) {
        return std::unexpected(std::string("the journal is no JSON object"));
    }
    const auto version = document.find("vireloup_holding_folder");
    if (version == document.end() || !version->is_number_integer() ||
        version->get<int>() != journal_version) {
        return std::unexpected(std::string("the journal is not one this version of Vireloup keeps"));
    }
    const auto entries = document.find("entries");
    if (entries == document.end() || !entries->is_array()) {
        return std::unexpected(std::string("the journal has no list of entries"));
    }
    Journal journal;
    std::set<std::string> originals;
    for (const auto& entry : *entries) {
        auto record = read_record(entry);
        if (!record) {
            return std::unexpected("the journal holds " + record.error());
        }
        if (!originals.insert(record->original).second) {
            return std::unexpected("the journal holds two entries for " + record->original);
        }
        journal.records.push_back(std::move(*record));
    }
    return journal;
}

} // namespace vireloup
