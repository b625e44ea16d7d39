#pragma once

#include "reaper/plugin_cache.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// The three kinds of plug-in cache in a Reaper resource folder.
enum class CacheKind {
    Vst,  // reaper-vstplugins*.ini: VST2 and VST3 files
    Clap, // reaper-clap-*.ini
    Au,   // reaper-auplugins*.ini
};

// The kind of cache a file name in a resource folder is, if any.
std::optional<CacheKind> cache_kind_of(std::string_view file_name);

// What one cache file holds. Lines are split at LF or CR LF; a line that is
// not UTF-8 is read as Latin-1 (older Reaper versions on Windows).
struct CacheText {
    std::vector<CachedFile> files;
    std::vector<Vst3Compat> vst3_compat;
    // Lines of no known form: their number (from 1) and text.
    std::vector<std::pair<std::size_t, std::string>> unread;
};

// [vstcache]: KEY=STAMP[,UID[{GUID][,NAME[!!!VSTi]]], the '=' that counts
// being the one followed by the 16-hex-digit time stamp; a shell's line
// FILE=STAMP,0,<SHELL> and its sub-plug-ins' lines FILE<ID=...; a line with
// only a time stamp is a file holding no plug-in. [xvst3_compat]: KEY=VALUE.
CacheText parse_vst_cache(std::string_view text);

// One [FILE.clap] section per file: "_=STAMP", then "ID=FLAGS|Name (Vendor)"
// per plug-in, bit 0 of FLAGS marking an instrument.
CacheText parse_clap_cache(std::string_view text);

// [auplugins]: "Vendor: Name=<inst>" or "=<!inst>", one Audio Unit a line.
CacheText parse_au_cache(std::string_view text);

CacheText parse_cache(CacheKind kind, std::string_view text);

} // namespace vireloup
