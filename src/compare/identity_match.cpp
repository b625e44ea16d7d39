#include "compare/identity_match.hpp"

#include "compare/plugin_file_key.hpp"
#include "compare/unused_plugins.hpp"
#include "inventory/plugin_stem.hpp"
#include "project/find_plugin_names.hpp"
#include "project/fx_description.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vireloup {

namespace {

using Entries = std::vector<std::size_t>; // indexes into the inventory
using Index = std::unordered_map<std::string, Entries>;

constexpr std::size_t not_cached = SIZE_MAX;

std::string ascii_upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
        }
    }
    return upper;
}

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return lower;
}

// A VST unique ID that identifies something: 0 is what a plug-in without one
// writes.
bool is_usable_id(const std::optional<std::string>& id)
{
    return id && !id->empty() && *id != "0";
}

bool from_reaper(const FxReference& reference)
{
    return reference.format == ProjectFormat::Reaper;
}

// Which VST files a "VST" reference may load. Reaper's lines say it by their
// ID, file or label; other DAWs' references by their standard, and one that
// names a plug-in without saying its standard may load either.
enum class VstSide { Vst2, Vst3, Either };

VstSide vst_side(const FxReference& reference)
{
    if (!from_reaper(reference)) {
        switch (reference.standard) {
        case PluginStandard::Vst2:
            return VstSide::Vst2;
        case PluginStandard::Vst3:
            return VstSide::Vst3;
        default:
            return VstSide::Either;
        }
    }
    const bool vst3 = reference.vst3_guid ||
                      (reference.file_name && plugin_file_key(*reference.file_name).ends_with(".vst3")) ||
                      (reference.label && reference.label->starts_with("VST3"));
    return vst3 ? VstSide::Vst3 : VstSide::Vst2;
}

bool is_vst3_reference(const FxReference& reference)
{
    return vst_side(reference) == VstSide::Vst3;
}

// The class ID under which Cubase stores a VST2 plug-in ("VST", its ID and
// its lower-cased name, as the VST3 SDK makes it): a VST3 that declares it
// replaces that plug-in, and Cubase loads it in the VST2's place.
std::optional<std::string> compat_class_id(const FxReference& reference)
{
    if (reference.format != ProjectFormat::Cubase || reference.standard != PluginStandard::Vst2 ||
        !reference.vst2_id) {
        return std::nullopt;
    }
    return ascii_upper(*reference.vst2_id);
}

// Whether an installed file of `format` is of the standard an other DAW's
// reference names (any, where it names none).
bool same_standard(const FxReference& reference, PluginFormat format)
{
    switch (reference.standard) {
    case PluginStandard::Vst2:
        return format == PluginFormat::Vst2;
    case PluginStandard::Vst3:
        return format == PluginFormat::Vst3;
    case PluginStandard::Clap:
        return format == PluginFormat::Clap;
    case PluginStandard::AudioUnit:
        return format == PluginFormat::Au;
    case PluginStandard::Unstated:
        return format == PluginFormat::Vst2 || format == PluginFormat::Vst3;
    }
    return false;
}

// The description without its label: "VST3: Pro-Q 3 (FabFilter)" ->
// "Pro-Q 3 (FabFilter)", as Reaper's cache names the plug-in. Other DAWs'
// references: their name, and their vendor in parentheses.
std::string display_name_of(const FxReference& reference)
{
    if (!from_reaper(reference)) {
        std::string display = reference.name.value_or("");
        if (reference.vendor && !reference.vendor->empty()) {
            display += " (" + *reference.vendor + ")";
        }
        return display;
    }
    if (!reference.description) {
        return {};
    }
    std::string_view text = *reference.description;
    const auto colon = text.find(':');
    if (colon != std::string_view::npos) {
        text.remove_prefix(colon + 1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return std::string(text);
}

// The stem the name rule compares: the file name without its plug-in
// extension ("reaeq.vst.so" -> "reaeq").
std::string name_stem(std::string_view file)
{
    std::string stem = plugin_stem(file);
    const std::string lower = ascii_lower(stem);
    if (stem.size() != file.size() && lower.size() > 4 && lower.ends_with(".vst")) {
        stem.resize(stem.size() - 4);
    }
    return stem;
}

struct Resolution {
    Entries entries;
    MatchRule rule = MatchRule::FileName;
};

} // namespace

// The installed plug-ins indexed by what the rules look up.
class PluginMatcher::Rules {
public:
    Rules(const std::vector<InstalledPlugin>& installed, const PluginCache& cache);
    Resolution resolve(const FxReference& reference) const;
    // The cache entry a reference that no installed file answers resolves
    // to, by the same rules over what the cache lists.
    const CachedFile* resolve_in_cache(const FxReference& reference) const;
    // Per inventory entry: the entry of PluginUsage::plugins it counts as.
    const std::vector<std::size_t>& usage_slots() const noexcept { return usage_slot_; }
    std::size_t distinct_paths() const noexcept { return distinct_paths_; }
    const PluginCache& cache() const noexcept { return cache_; }

private:
    void index_cached_ids(std::size_t entry);
    void index_cache_entry(std::size_t index);
    void index_plugin_ids(std::size_t entry);
    Entries lookup(const Index& index, const std::string& key) const;
    bool shell_holds(const Entries& entries, const FxReference& reference) const;
    Entries by_vst_ids(const FxReference& reference) const;
    Entries by_other_system_file(const FxReference& reference) const;
    Entries by_name(const FxReference& reference) const;
    Entries by_format_ids(const FxReference& reference) const;
    Entries pick_one(Entries candidates, const FxReference& reference) const;
    bool has_unique_id(std::size_t entry) const;

    const std::vector<InstalledPlugin>& installed_;
    std::vector<const CachedFile*> cached_; // per entry, its cache line(s), or null
    std::vector<std::size_t> cache_rank_;   // per entry, its place in the cache
    Index by_file_;
    Index by_portable_file_;
    Index vst3_by_guid_;
    Index vst3_by_unique_id_;
    Index vst2_by_unique_id_;
    Index clap_by_id_;
    Index lv2_by_uri_;
    Index au_by_name_;
    Index by_name_;
    std::vector<std::size_t> usage_slot_;
    std::size_t distinct_paths_ = 0;
    // What the cache lists, for the references no installed file answers.
    const PluginCache& cache_;
    Index cached_by_file_;
    Index cached_by_portable_file_;
    Index cached_vst3_by_id_; // class IDs and unique IDs of VST3 files
    Index cached_vst2_by_id_;
    Index cached_clap_by_id_;
    Index cached_au_by_name_;
};

PluginMatcher::Rules::Rules(const std::vector<InstalledPlugin>& installed, const PluginCache& cache)
    : installed_(installed), cached_(installed.size(), nullptr), cache_rank_(installed.size(), not_cached),
      usage_slot_(installed.size()), cache_(cache)
{
    for (std::size_t i = 0; i < cache.files.size(); ++i) {
        index_cache_entry(i);
    }
    std::unordered_map<std::string_view, std::size_t> slot_of_path;
    for (std::size_t entry = 0; entry < installed.size(); ++entry) {
        const InstalledPlugin& plugin = installed[entry];
        const auto [slot, added] = slot_of_path.try_emplace(plugin.path, distinct_paths_);
        usage_slot_[entry] = slot->second;
        if (!added) {
            continue; // the same file again: nothing to index twice
        }
        ++distinct_paths_;
        by_name_[normalize_plugin_name(name_stem(plugin.file))].push_back(entry);
        if (plugin.format == PluginFormat::Au || plugin.format == PluginFormat::Lv2) {
            index_plugin_ids(entry);
            continue;
        }
        const std::string key = plugin_file_key(plugin.file);
        by_file_[key].push_back(entry);
        if (plugin.format == PluginFormat::Vst2) {
            if (auto portable = vst2_portable_key(plugin.file)) {
                by_portable_file_[*portable].push_back(entry);
            }
        }
        if (const auto found = cached_by_file_.find(key); found != cached_by_file_.end()) {
            cached_[entry] = &cache.files[found->second.front()];
            cache_rank_[entry] = found->second.front();
        }
        index_plugin_ids(entry);
        index_cached_ids(entry);
    }
    // Where several files carry one ID, Reaper knows them in its cache's order.
    const auto by_rank = [this](std::size_t a, std::size_t b) {
        return std::pair(cache_rank_[a], a) < std::pair(cache_rank_[b], b);
    };
    for (Index* index : {&vst3_by_guid_, &vst3_by_unique_id_, &vst2_by_unique_id_, &clap_by_id_}) {
        for (auto& [id, entries] : *index) {
            std::ranges::sort(entries, by_rank);
            entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        }
    }
}

void PluginMatcher::Rules::index_plugin_ids(std::size_t entry)
{
    const InstalledPlugin& plugin = installed_[entry];
    switch (plugin.format) {
    case PluginFormat::Vst3:
        for (const auto& id : plugin.ids) {
            vst3_by_guid_[ascii_upper(id)].push_back(entry);
        }
        break;
    case PluginFormat::Lv2:
        for (const auto& uri : plugin.ids) {
            lv2_by_uri_[uri].push_back(entry);
        }
        break;
    case PluginFormat::Au:
        for (const auto& name : plugin.names) {
            au_by_name_[ascii_lower(name)].push_back(entry);
        }
        au_by_name_[ascii_lower(name_stem(plugin.file))].push_back(entry);
        break;
    case PluginFormat::Vst2:
    case PluginFormat::Clap:
        break;
    }
}

void PluginMatcher::Rules::index_cached_ids(std::size_t entry)
{
    const CachedFile* file = cached_[entry];
    if (file == nullptr) {
        return;
    }
    const PluginFormat format = installed_[entry].format;
    for (const CachedPlugin& plugin : file->plugins) {
        if (format == PluginFormat::Clap) {
            if (plugin.clap_id) {
                clap_by_id_[*plugin.clap_id].push_back(entry);
            }
            continue;
        }
        Index& by_unique_id = format == PluginFormat::Vst3 ? vst3_by_unique_id_ : vst2_by_unique_id_;
        for (const auto* id : {&plugin.unique_id, &plugin.shell_id}) {
            if (is_usable_id(*id)) {
                by_unique_id[**id].push_back(entry);
            }
        }
        if (format == PluginFormat::Vst3 && plugin.vst3_guid) {
            vst3_by_guid_[ascii_upper(*plugin.vst3_guid)].push_back(entry);
        }
    }
}

void PluginMatcher::Rules::index_cache_entry(std::size_t index)
{
    const CachedFile& file = cache_.files[index];
    if (file.format == PluginFormat::Au) {
        cached_au_by_name_[ascii_lower(file.key)].push_back(index);
        return;
    }
    cached_by_file_[plugin_file_key(file.key)].push_back(index);
    if (file.format == PluginFormat::Vst2) {
        if (auto portable = vst2_portable_key(file.key)) {
            cached_by_portable_file_[*portable].push_back(index);
        }
    }
    for (const CachedPlugin& plugin : file.plugins) {
        if (file.format == PluginFormat::Clap) {
            if (plugin.clap_id) {
                cached_clap_by_id_[*plugin.clap_id].push_back(index);
            }
            continue;
        }
        Index& by_id = file.format == PluginFormat::Vst3 ? cached_vst3_by_id_ : cached_vst2_by_id_;
        for (const auto* id : {&plugin.unique_id, &plugin.shell_id}) {
            if (is_usable_id(*id)) {
                by_id[**id].push_back(index);
            }
        }
        if (file.format == PluginFormat::Vst3 && plugin.vst3_guid) {
            by_id[ascii_upper(*plugin.vst3_guid)].push_back(index);
        }
    }
}

const CachedFile* PluginMatcher::Rules::resolve_in_cache(const FxReference& reference) const
{
    const auto first = [this](const Index& index, const std::string& key) -> const CachedFile* {
        const auto found = index.find(key);
        return found == index.end() ? nullptr : &cache_.files[found->second.front()];
    };
    if (reference.tag == "VST") {
        if (reference.file_name) {
            if (const auto* file = first(cached_by_file_, plugin_file_key(*reference.file_name))) {
                return file;
            }
        }
        const bool vst3 = is_vst3_reference(reference);
        const VstSide side = vst_side(reference);
        for (const Index* by_id : {&cached_vst2_by_id_, &cached_vst3_by_id_}) {
            if ((by_id == &cached_vst3_by_id_) != vst3 && side != VstSide::Either) {
                continue;
            }
            if (reference.vst3_guid) {
                if (const auto* file = first(*by_id, ascii_upper(*reference.vst3_guid))) {
                    return file;
                }
            }
            for (const auto* id : {&reference.unique_id, &reference.shell_id}) {
                if (is_usable_id(*id)) {
                    if (const auto* file = first(*by_id, **id)) {
                        return file;
                    }
                }
            }
        }
        if (const auto compat = compat_class_id(reference)) {
            if (const auto* file = first(cached_vst3_by_id_, *compat)) {
                return file;
            }
        }
        // As by_other_system_file: a line with an ID does not take a file whose ID differs.
        const bool has_id = is_usable_id(reference.unique_id) || is_usable_id(reference.shell_id);
        const auto portable =
            reference.file_name && !vst3 ? vst2_portable_key(*reference.file_name) : std::nullopt;
        const auto found =
            portable ? cached_by_portable_file_.find(*portable) : cached_by_portable_file_.end();
        if (found == cached_by_portable_file_.end()) {
            return nullptr;
        }
        for (const std::size_t index : found->second) {
            const CachedFile& file = cache_.files[index];
            const bool own_id = std::ranges::any_of(
                file.plugins, [](const CachedPlugin& plugin) { return is_usable_id(plugin.unique_id); });
            if (!has_id || !own_id) {
                return &file;
            }
        }
        return nullptr;
    }
    if (reference.tag == "CLAP" && reference.clap_id) {
        return first(cached_clap_by_id_, *reference.clap_id);
    }
    if (reference.tag == "AU" && reference.file) {
        return first(cached_au_by_name_, ascii_lower(*reference.file));
    }
    return nullptr;
}

Entries PluginMatcher::Rules::lookup(const Index& index, const std::string& key) const
{
    const auto found = index.find(key);
    return found == index.end() ? Entries{} : found->second;
}

bool PluginMatcher::Rules::has_unique_id(std::size_t entry) const
{
    if (cached_[entry] == nullptr) {
        return false;
    }
    return std::ranges::any_of(cached_[entry]->plugins,
                               [](const CachedPlugin& plugin) { return is_usable_id(plugin.unique_id); });
}

// A named shell holds the sub-plug-in the line asks for, or nothing says
// it does not (no cache, no ID on the line, not a shell).
bool PluginMatcher::Rules::shell_holds(const Entries& entries, const FxReference& reference) const
{
    const bool asks_id = is_usable_id(reference.shell_id) || is_usable_id(reference.unique_id) ||
                         reference.vst3_guid.has_value();
    if (!asks_id) {
        return true;
    }
    const std::string guid = reference.vst3_guid ? ascii_upper(*reference.vst3_guid) : std::string();
    return std::ranges::any_of(entries, [&](std::size_t entry) {
        const CachedFile* file = cached_[entry];
        if (file == nullptr || !file->shell) {
            return true;
        }
        return std::ranges::any_of(file->plugins, [&](const CachedPlugin& plugin) {
            const auto same = [](const std::optional<std::string>& a, const std::optional<std::string>& b) {
                return is_usable_id(a) && a == b;
            };
            return same(reference.shell_id, plugin.shell_id) || same(reference.shell_id, plugin.unique_id) ||
                   same(reference.unique_id, plugin.unique_id) ||
                   same(reference.unique_id, plugin.shell_id) ||
                   (!guid.empty() && plugin.vst3_guid && ascii_upper(*plugin.vst3_guid) == guid);
        });
    });
}

// Of several files with one ID: the one whose display name is the line's,
// else the first.
Entries PluginMatcher::Rules::pick_one(Entries candidates, const FxReference& reference) const
{
    if (candidates.size() <= 1) {
        return candidates;
    }
    const std::string display = display_name_of(reference);
    for (const std::size_t entry : candidates) {
        const CachedFile* file = cached_[entry];
        const bool named =
            (file != nullptr && std::ranges::any_of(file->plugins,
                                                    [&](const CachedPlugin& plugin) {
                                                        return plugin.display_name == display;
                                                    })) ||
            std::ranges::find(installed_[entry].names, display) != installed_[entry].names.end();
        if (named) {
            return {entry};
        }
    }
    return {candidates.front()};
}

Entries PluginMatcher::Rules::by_vst_ids(const FxReference& reference) const
{
    if (reference.vst3_guid) {
        if (auto found = lookup(vst3_by_guid_, ascii_upper(*reference.vst3_guid)); !found.empty()) {
            return pick_one(std::move(found), reference);
        }
    }
    const VstSide side = vst_side(reference);
    for (const Index* by_unique_id : {&vst2_by_unique_id_, &vst3_by_unique_id_}) {
        if (side != VstSide::Either && (by_unique_id == &vst3_by_unique_id_) != (side == VstSide::Vst3)) {
            continue;
        }
        for (const auto* id : {&reference.unique_id, &reference.shell_id}) {
            if (is_usable_id(*id)) {
                if (auto found = lookup(*by_unique_id, **id); !found.empty()) {
                    return pick_one(std::move(found), reference);
                }
            }
        }
    }
    // Cubase loads, for a VST2 plug-in it does not find, the VST3 that
    // declares that plug-in's class ID ("VST", its ID, its name) its own.
    if (const auto compat = compat_class_id(reference)) {
        if (auto found = lookup(vst3_by_guid_, *compat); !found.empty()) {
            return pick_one(std::move(found), reference);
        }
    }
    return {};
}

// "reaeq.dll" saved on Windows is "reaeq.vst.so" here, unless the installed
// file's own ID says it is another plug-in.
Entries PluginMatcher::Rules::by_other_system_file(const FxReference& reference) const
{
    if (!reference.file_name || is_vst3_reference(reference)) {
        return {};
    }
    const auto portable = vst2_portable_key(*reference.file_name);
    if (!portable) {
        return {};
    }
    Entries candidates = lookup(by_portable_file_, *portable);
    if (is_usable_id(reference.unique_id) || is_usable_id(reference.shell_id)) {
        std::erase_if(candidates, [this](std::size_t entry) { return has_unique_id(entry); });
    }
    return pick_one(std::move(candidates), reference);
}

// The names mode's rule, for the VST lines it reads. Where Reaper's cache
// describes a file, the cache says what it is: a file whose cached plug-ins
// bear another name is not taken for the line's.
Entries PluginMatcher::Rules::by_name(const FxReference& reference) const
{
    std::optional<std::string> name;
    if (!from_reaper(reference)) {
        // Other DAWs' references keep the plug-in's own name, and their
        // standard: a VST2 reference never takes a VST3 file of its name.
        if (reference.tag != "VST" && reference.tag != "CLAP") {
            return {};
        }
        name = reference.name;
    } else if (reference.tag == "VST" && reference.description) {
        name = plugin_name_of_description(*reference.description);
    }
    if (!name || name->empty()) {
        return {};
    }
    const std::string wanted = normalize_plugin_name(*name);
    Entries found = lookup(by_name_, wanted);
    if (!from_reaper(reference)) {
        std::erase_if(found,
                      [&](std::size_t entry) { return !same_standard(reference, installed_[entry].format); });
    }
    std::erase_if(found, [&](std::size_t entry) {
        const CachedFile* file = cached_[entry];
        if (file == nullptr || file->plugins.empty()) {
            return false;
        }
        return std::ranges::none_of(file->plugins, [&](const CachedPlugin& plugin) {
            const auto cached_name = split_fx_description(plugin.display_name, false).name;
            return cached_name && normalize_plugin_name(*cached_name) == wanted;
        });
    });
    return found;
}

// The IDs of the formats whose lines name no file.
Entries PluginMatcher::Rules::by_format_ids(const FxReference& reference) const
{
    if (reference.tag == "CLAP" && reference.clap_id) {
        return pick_one(lookup(clap_by_id_, *reference.clap_id), reference);
    }
    if (reference.tag == "LV2" && reference.lv2_uri) {
        return lookup(lv2_by_uri_, *reference.lv2_uri);
    }
    if (reference.tag == "AU" && reference.file) {
        if (auto found = lookup(au_by_name_, ascii_lower(*reference.file)); !found.empty()) {
            return found;
        }
        const auto colon = reference.file->find(": ");
        if (colon != std::string::npos) {
            return lookup(au_by_name_, ascii_lower(reference.file->substr(colon + 2)));
        }
    }
    // Another DAW may name an Audio Unit and nothing else (Studio One).
    if (reference.tag == "AU" && !reference.file && reference.format != ProjectFormat::Reaper &&
        reference.name) {
        return lookup(au_by_name_, ascii_lower(*reference.name));
    }
    return {};
}

Resolution PluginMatcher::Rules::resolve(const FxReference& reference) const
{
    if (reference.tag == "VST") {
        Entries named =
            reference.file_name ? lookup(by_file_, plugin_file_key(*reference.file_name)) : Entries{};
        if (!named.empty() && shell_holds(named, reference)) {
            return {std::move(named), MatchRule::FileName};
        }
        if (auto found = by_vst_ids(reference); !found.empty()) {
            return {std::move(found), MatchRule::Identifier};
        }
        if (!named.empty()) {
            // The shell no longer lists that sub-plug-in; it is still the file the line names.
            return {std::move(named), MatchRule::FileName};
        }
        if (auto found = by_other_system_file(reference); !found.empty()) {
            return {std::move(found), MatchRule::OtherSystemFile};
        }
    } else {
        // Another DAW's CLAP plug-in may come with the path of its file.
        if (!from_reaper(reference) && reference.tag == "CLAP" && reference.file_name) {
            Entries named = lookup(by_file_, plugin_file_key(*reference.file_name));
            std::erase_if(named, [&](std::size_t entry) {
                return !same_standard(reference, installed_[entry].format);
            });
            if (!named.empty()) {
                return {std::move(named), MatchRule::FileName};
            }
        }
        if (auto found = by_format_ids(reference); !found.empty()) {
            return {std::move(found), MatchRule::Identifier};
        }
    }
    return {by_name(reference), MatchRule::Name};
}

namespace {

std::string missing_format(const FxReference& reference)
{
    if (reference.tag == "VST") {
        switch (vst_side(reference)) {
        case VstSide::Vst2:
            return "vst2";
        case VstSide::Vst3:
            return "vst3";
        case VstSide::Either:
            return "vst"; // a name alone: VST2 or VST3
        }
    }
    return ascii_lower(reference.tag);
}

// What the line asks for: its file name, CLAP ID, LV2 URI or file field;
// of other DAWs' references, then their class ID, VST2 ID or name.
std::string missing_target(const FxReference& reference)
{
    for (const auto* field :
         {&reference.file_name, &reference.clap_id, &reference.lv2_uri, &reference.file}) {
        if (*field && !(*field)->empty()) {
            return **field;
        }
    }
    if (!from_reaper(reference)) {
        for (const auto* field : {&reference.vst3_guid, &reference.unique_id, &reference.name}) {
            if (*field && !(*field)->empty()) {
                return **field;
            }
        }
    }
    return {};
}

std::string missing_key(const std::string& description, const std::string& target)
{
    std::string key = description;
    key += '\0';
    key += target;
    return key;
}

bool is_installed_kind(const FxReference& reference)
{
    return reference.tag != "JS" && reference.tag != "VIDEO_EFFECT";
}

} // namespace

PluginMatcher::PluginMatcher(const std::vector<InstalledPlugin>& installed, const PluginCache& cache,
                             MatchOptions options)
    : installed_(installed), rules_(std::make_unique<const Rules>(installed, cache)), options_(options)
{
}

PluginMatcher::~PluginMatcher() = default;

void PluginMatcher::match_reference(const std::string& project, const FxReference& reference,
                                    ProjectMatch& into) const
{
    if (!is_installed_kind(reference) || (options_.ignore_offline && reference.offline)) {
        return;
    }
    const Resolution resolution = rules_->resolve(reference);
    if (resolution.entries.empty()) {
        std::string description =
            from_reaper(reference) ? reference.description.value_or("") : display_name_of(reference);
        std::string target = missing_target(reference);
        std::string key = missing_key(description, target);
        if (const CachedFile* cached = rules_->resolve_in_cache(reference)) {
            const auto [slot, added] =
                into.elsewhere_index.try_emplace(std::move(key), into.elsewhere.size());
            if (added) {
                into.elsewhere.push_back({std::move(description),
                                          missing_format(reference),
                                          std::move(target),
                                          cached->key,
                                          {{project, {}}}});
            }
            into.elsewhere[slot->second].needed_by.front().lines.push_back(reference.line);
            return;
        }
        const auto [slot, added] = into.missing_index.try_emplace(std::move(key), into.missing.size());
        if (added) {
            into.missing.push_back(
                {std::move(description), missing_format(reference), std::move(target), {{project, {}}}});
        }
        into.missing[slot->second].needed_by.front().lines.push_back(reference.line);
    }
    const std::vector<std::size_t>& slots = rules_->usage_slots();
    for (const std::size_t entry : resolution.entries) {
        // A path given twice is indexed once, so no path comes twice here.
        into.uses.push_back({slots[entry], {project, reference.line, resolution.rule}});
    }
}

ProjectMatch PluginMatcher::match_project(const std::string& project,
                                          const std::vector<FxReference>& references) const
{
    ProjectMatch match;
    for (const auto& reference : references) {
        match_reference(project, reference, match);
    }
    return match;
}

namespace {

// Each project's entries (missing or installed elsewhere) gathered into one
// list, an entry's projects in the order of the matches.
template <typename Entry, typename Target>
void gather(std::vector<Entry>& from, std::vector<Entry>& into,
            std::unordered_map<std::string, std::size_t>& index, Target target)
{
    for (auto& entry : from) {
        const auto [slot, added] =
            index.try_emplace(missing_key(entry.description, target(entry)), into.size());
        if (added) {
            into.push_back(std::move(entry));
        } else {
            std::ranges::move(entry.needed_by, std::back_inserter(into[slot->second].needed_by));
        }
    }
}

CacheSource cache_source(const PluginCache& cache)
{
    CacheSource source{cache.resource_folder, cache.read_files.size(), 0, 0};
    for (const CachedFile& file : cache.files) {
        if (file.format == PluginFormat::Au) {
            ++source.audio_units;
        } else if (!file.plugins.empty()) {
            ++source.plugin_files;
        }
    }
    return source;
}

} // namespace

PluginUsage PluginMatcher::usage(std::vector<ProjectMatch> matches) const
{
    PluginUsage usage;
    usage.cache = cache_source(rules_->cache());
    usage.plugins.reserve(rules_->distinct_paths());
    const std::vector<std::size_t>& slots = rules_->usage_slots();
    for (std::size_t entry = 0; entry < installed_.size(); ++entry) {
        if (slots[entry] == usage.plugins.size()) {
            usage.plugins.push_back({installed_[entry], {}});
        }
    }
    std::unordered_map<std::string, std::size_t> missing_index;
    std::unordered_map<std::string, std::size_t> elsewhere_index;
    for (auto& match : matches) {
        for (auto& [slot, use] : match.uses) {
            usage.plugins[slot].used_by.push_back(std::move(use));
        }
        gather(match.missing, usage.missing, missing_index,
               [](const MissingPlugin& plugin) -> const std::string& { return plugin.target; });
        gather(match.elsewhere, usage.installed_elsewhere, elsewhere_index,
               [](const InstalledElsewhere& plugin) -> const std::string& { return plugin.file; });
    }
    return usage;
}

PluginUsage match_plugin_usage(const std::vector<ProjectReferences>& projects,
                               const std::vector<InstalledPlugin>& installed, const PluginCache& cache,
                               MatchOptions options)
{
    const PluginMatcher matcher(installed, cache, options);
    std::vector<ProjectMatch> matches;
    matches.reserve(projects.size());
    for (const auto& project : projects) {
        matches.push_back(matcher.match_project(project.project, project.references));
    }
    return matcher.usage(std::move(matches));
}

} // namespace vireloup
