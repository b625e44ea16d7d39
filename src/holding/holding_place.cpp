#include "holding/holding_place.hpp"

#include "holding/held_path.hpp"

#include <map>

namespace vireloup {

namespace {

void add_way_up(std::string path, const IdentityLookup& lookup,
                std::vector<std::pair<std::string, NodeIdentity>>& way)
{
    for (; !path.empty(); path = folder_above(path)) {
        if (const auto identity = lookup.followed(path)) {
            way.emplace_back(path, *identity);
        }
    }
}

// The path itself when it exists, else the nearest folder above it that does.
std::string nearest_existing(std::string path, const IdentityLookup& lookup)
{
    while (!path.empty() && !lookup.followed(path)) {
        path = folder_above(path);
    }
    return path;
}

} // namespace

std::string folder_above(const std::string& path)
{
    if (path.starts_with('/')) {
        const auto slash = path.rfind('/');
        return path == "/" ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    const auto separator = path.find_last_of("/\\");
    if (separator == std::string::npos || separator + 1 == path.size()) {
        return {};
    }
    if (separator == 2 && path[1] == ':') {
        return path.substr(0, 3);
    }
    return path.substr(0, separator);
}

std::vector<std::pair<std::string, NodeIdentity>> folders_on_the_way_up(const std::string& holding,
                                                                        const IdentityLookup& lookup)
{
    std::vector<std::pair<std::string, NodeIdentity>> way;
    add_way_up(holding, lookup, way);
    // The same way once more with every link resolved: a link on the way
    // may lead into a folder the scan reads.
    const std::string existing = nearest_existing(holding, lookup);
    if (!existing.empty()) {
        if (const auto resolved = lookup.resolved(existing); resolved && *resolved != existing) {
            add_way_up(*resolved, lookup, way);
        }
    }
    return way;
}

std::optional<PlaceConflict> holding_place_conflict(const std::string& holding,
                                                    const std::vector<ScannedFolder>& scanned,
                                                    const IdentityLookup& lookup)
{
    std::map<NodeIdentity, const ScannedFolder*> by_identity;
    std::vector<const ScannedFolder*> missing;
    for (const ScannedFolder& folder : scanned) {
        if (const auto identity = lookup.followed(folder.path)) {
            by_identity.emplace(*identity, &folder);
        } else {
            missing.push_back(&folder);
        }
    }
    // A scanned folder that is not there yet would be made with the holding
    // folder: compared by its path, as given and with links resolved.
    if (!missing.empty()) {
        std::vector<std::string> names{holding};
        const std::string existing = nearest_existing(holding, lookup);
        if (const auto resolved =
                existing.empty() || existing == "/" ? std::nullopt : lookup.resolved(existing)) {
            names.push_back((*resolved == "/" ? std::string() : *resolved) + holding.substr(existing.size()));
        }
        for (const ScannedFolder* folder : missing) {
            for (const std::string& name : names) {
                if (path_is_within(name, folder->path)) {
                    return PlaceConflict{*folder, folder->path};
                }
            }
        }
    }
    for (const auto& [path, identity] : folders_on_the_way_up(holding, lookup)) {
        if (const auto found = by_identity.find(identity); found != by_identity.end()) {
            return PlaceConflict{*found->second, path};
        }
    }
    return std::nullopt;
}

std::expected<void, std::string>
check_entry_holds_no_holding_folder(const std::string& entry,
                                    const std::vector<std::pair<std::string, NodeIdentity>>& way_up,
                                    const IdentityLookup& lookup)
{
    const auto own = lookup.own_folder(entry);
    if (!own) {
        return {};
    }
    for (const auto& [path, identity] : way_up) {
        if (identity == *own) {
            return std::unexpected("the holding folder lies inside it" +
                                   (path == entry ? std::string() : " (as " + path + ")"));
        }
    }
    return {};
}

} // namespace vireloup
