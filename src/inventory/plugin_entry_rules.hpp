#pragma once

#include "common/platform.hpp"
#include "inventory/installed_plugin.hpp"

#include <optional>
#include <string_view>

namespace vireloup {

// What an entry's name says it may be, before anything on the disk is read.
enum class EntryKind {
    Dll,       // "*.dll": a plug-in when it passes the library test
    So,        // "*.so": a plug-in when it is a VST2 shared object
    Vst,       // "*.vst": a VST2 bundle (or whatever carries the name)
    VstDylib,  // "*.vst.dylib": a VST2 library as Reaper names them on macOS
    Vst3,      // "*.vst3": a bundle or a single library
    Clap,      // "*.clap": a file, or a bundle on macOS
    Lv2,       // "*.lv2": a bundle
    Component, // "*.component": an Audio Unit bundle
};

// The kind a name announces, the extension matched as the platform matches
// search patterns (letter case ignored on Windows only). A name that is only
// the extension (".vst3", ".lv2": the usual plug-in folders in a home folder)
// announces nothing.
std::optional<EntryKind> entry_kind_of(std::string_view name, Platform platform);

PluginFormat format_of(EntryKind kind) noexcept;

// Whether a folder of this kind is one plug-in, all of it: nothing inside it
// is looked at as an entry of its own.
bool is_bundle_kind(EntryKind kind) noexcept;

} // namespace vireloup
