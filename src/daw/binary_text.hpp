#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vireloup {

// Texts and numbers as binary project formats store them, turned into what
// references hold: UTF-8 and the ID forms Reaper writes.

// UTF-16LE bytes (an odd last byte ignored) as UTF-8, up to the first U+0000;
// an unpaired surrogate becomes U+FFFD.
std::string utf16le_to_utf8(std::string_view bytes);

// Bytes up to the first NUL: as they are when they are well-formed UTF-8,
// else read as Windows-1252 (the ANSI code page older Windows programs wrote).
std::string narrow_text(std::string_view bytes);

// A little- or big-endian unsigned number of `size` bytes (at most 8) at `at`;
// the caller has checked that they lie in `bytes`.
std::uint64_t little_endian(std::string_view bytes, std::size_t at, std::size_t size);
std::uint64_t big_endian(std::string_view bytes, std::size_t at, std::size_t size);

// 16 bytes of a VST3 class ID as the VST3 SDK prints it: 32 upper-case hex
// digits. `windows_order`: the bytes are a Windows GUID in memory (the first
// 4-byte and the two 2-byte fields little-endian), as COM-compatible builds
// keep them.
std::string class_id_text(std::string_view bytes, bool windows_order);

// The bytes of 32 hex digits (either case), or nothing for any other text.
std::optional<std::string> hex_bytes(std::string_view digits);

} // namespace vireloup
