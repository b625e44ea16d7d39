#include "inventory/plugin_entry_rules.hpp"

#include "inventory/path_rules.hpp"

#include <array>
#include <utility>

namespace vireloup {

namespace {

// Longer extensions first: ".vst.dylib" before any shorter one it ends with.
constexpr std::array<std::pair<std::string_view, EntryKind>, 8> extensions{{
    {".vst.dylib", EntryKind::VstDylib},
    {".component", EntryKind::Component},
    {".clap", EntryKind::Clap},
    {".vst3", EntryKind::Vst3},
    {".dll", EntryKind::Dll},
    {".lv2", EntryKind::Lv2},
    {".vst", EntryKind::Vst},
    {".so", EntryKind::So},
}};

} // namespace

std::optional<EntryKind> entry_kind_of(std::string_view name, Platform platform)
{
    for (const auto& [extension, kind] : extensions) {
        if (name.size() > extension.size() && matches_extension_pattern(name, extension, platform)) {
            return kind;
        }
    }
    return std::nullopt;
}

PluginFormat format_of(EntryKind kind) noexcept
{
    switch (kind) {
    case EntryKind::Dll:
    case EntryKind::So:
    case EntryKind::Vst:
    case EntryKind::VstDylib:
        return PluginFormat::Vst2;
    case EntryKind::Vst3:
        return PluginFormat::Vst3;
    case EntryKind::Clap:
        return PluginFormat::Clap;
    case EntryKind::Lv2:
        return PluginFormat::Lv2;
    case EntryKind::Component:
        return PluginFormat::Au;
    }
    return PluginFormat::Vst2;
}

bool is_bundle_kind(EntryKind kind) noexcept
{
    return kind == EntryKind::Vst || kind == EntryKind::Vst3 || kind == EntryKind::Clap ||
           kind == EntryKind::Lv2 || kind == EntryKind::Component;
}

} // namespace vireloup
