#pragma once

#include <map>
#include <string>

namespace vireloup::testing {

// What one entry of a tree is, as a round trip must keep it.
struct EntryFacts {
    char kind = '?'; // 'F' file, 'D' folder, 'L' link
    unsigned mode = 0;
    std::string content;    // a file's bytes or a link's target
    long long mtime_ns = 0; // a link's own time included
    friend bool operator==(const EntryFacts&, const EntryFacts&) = default;
};

// Every entry below `path` (the entry itself as ""), links not followed;
// empty when nothing is there.
std::map<std::string, EntryFacts> snapshot(const std::string& path);

// A readable list of what differs, "" when the trees are alike.
std::string tree_differences(const std::map<std::string, EntryFacts>& expected,
                             const std::map<std::string, EntryFacts>& actual);

} // namespace vireloup::testing
