// The Windows walk of snapshot(): attributes for the mode (read-only,
// hidden, system), 100-nanosecond write times, a reparse point's data as its
// content; never following one.
#include "tree_snapshot.hpp"

#include "holding/windows_tree.hpp"

#include "common/windows_path.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vireloup::testing {

namespace {

void add(const windows_tree::Place& place, const std::string& relative,
         std::map<std::string, EntryFacts>& facts)
{
    const auto node = windows_tree::node_at(place);
    if (!node || !*node) {
        return;
    }
    EntryFacts entry;
    entry.mode =
        (*node)->attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    const auto ticks =
        (std::uint64_t{(*node)->written.dwHighDateTime} << 32) | (*node)->written.dwLowDateTime;
    entry.mtime_ns = static_cast<long long>(ticks) * 100;
    if ((*node)->is_link()) {
        entry.kind = 'L';
    } else if ((*node)->is_folder()) {
        entry.kind = 'D';
    } else {
        entry.kind = 'F';
        std::ifstream in(std::filesystem::path(place.system), std::ios::binary);
        entry.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    facts[relative] = entry;
    if (entry.kind != 'D') {
        return;
    }
    const auto names = windows_tree::sorted_names(place);
    if (!names) {
        return;
    }
    for (const std::wstring& name : *names) {
        add(place.child(name), relative + "/" + from_wide(name), facts);
    }
}

} // namespace

std::map<std::string, EntryFacts> snapshot(const std::string& path)
{
    std::map<std::string, EntryFacts> facts;
    if (const auto place = windows_tree::place_of(path)) {
        add(*place, "", facts);
    }
    return facts;
}

} // namespace vireloup::testing
