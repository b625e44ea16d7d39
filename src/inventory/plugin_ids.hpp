#pragma once

#include <string>
#include <vector>

namespace vireloup {

// What a plug-in file says identifies the plug-ins in it: IDs, and the name
// given beside each (names[i] belongs to ids[i]).
struct PluginIds {
    std::vector<std::string> ids;
    std::vector<std::string> names;
    friend bool operator==(const PluginIds&, const PluginIds&) = default;
};

} // namespace vireloup
