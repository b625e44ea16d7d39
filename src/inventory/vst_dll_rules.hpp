#pragma once

#include "common/folder_access.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vireloup {

// Names of system and support libraries that live beside plug-ins; a .dll
// whose lower-cased name contains one of them is no plug-in. Tried in order.
// "concrt" stands twice, as in the list this one was taken from.
inline constexpr std::array<std::string_view, 62> system_dlls_blacklist{
    "msvcr",    "msvcp",    "vcruntime", "ucrtbase",  "concrt",   "api-ms-win", "kernel32",    "user32",
    "gdi32",    "advapi32", "shell32",   "ole32",     "oleaut32", "comdlg32",   "comctl32",    "ws2_32",
    "winmm",    "version",  "imm32",     "shlwapi",   "dbghelp",  "psapi",      "iphlpapi",    "winhttp",
    "bcrypt",   "crypt32",  "wintrust",  "setupapi",  "cfgmgr32", "devobj",     "ntdll",       "kernelbase",
    "winspool", "comdlg",   "wsock32",   "vccorlib",  "vcomp",    "vcamp",      "concrt",      "mfc",
    "atl",      "sqlite3",  "libcurl",   "zlib",      "libpng",   "libjpeg",    "libxml2",     "openssl",
    "ssleay32", "libeay32", "libssl",    "libcrypto", "pace",     "ilok",       "synchroarts", "synsoacc",
    "qt5",      "qt6",      "boost",     "juce",      "vstgui",   "vst3"};

// Entry points that VST 2 and VST 3 libraries export, exact bytes.
inline constexpr std::array<std::string_view, 5> vst_signatures{"VSTPluginMain", "GetPluginFactory",
                                                                "moduleInit", "moduleExit", "AEffect"};

inline constexpr std::uint64_t min_plugin_size = 50'000;    // smaller is no plug-in
inline constexpr std::size_t signature_window = 100'000;    // bytes searched from the start
inline constexpr std::uint64_t large_plugin_size = 500'000; // larger counts without a signature

// Whether the lower-cased name contains a black-listed text.
bool has_blacklisted_name(std::string_view file_name);

// How many bytes to read from the start of a file of the given size: enough
// for the signature search, or only the "MZ" header when the size is unknown.
std::size_t head_bytes_to_read(std::optional<std::uint64_t> size);

// The verdict on a .dll that passed the name and size tests, from its size
// (when known) and what reading its start gave. Anything that cannot be
// examined counts as a plug-in.
bool judge_dll_head(std::optional<std::uint64_t> size, const HeadRead& head);

} // namespace vireloup
