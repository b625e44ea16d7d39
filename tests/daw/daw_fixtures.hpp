#pragma once

// Small containers written for the tests: gzip streams and ZIP archives
// (stored or deflated entries, with the flags and sizes a test wants to lie
// about), built with zlib so that the readers meet them as real files.

#include "project/fx_reference.hpp"

#include <zlib.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vireloup {

// What a failed comparison shows of a reference: its set members.
inline void PrintTo(const FxReference& reference, std::ostream* out)
{
    *out << "{tag " << reference.tag << ", format " << static_cast<int>(reference.format) << ", standard "
         << static_cast<int>(reference.standard);
    const std::pair<const char*, const std::optional<std::string>*> members[] = {
        {"name", &reference.name},           {"vendor", &reference.vendor},
        {"file", &reference.file},           {"file_name", &reference.file_name},
        {"shell_id", &reference.shell_id},   {"unique_id", &reference.unique_id},
        {"vst3_guid", &reference.vst3_guid}, {"clap_id", &reference.clap_id},
        {"au_codes", &reference.au_codes},
    };
    for (const auto& [key, value] : members) {
        if (*value) {
            *out << ", " << key << " \"" << **value << '"';
        }
    }
    *out << '}';
}

} // namespace vireloup

namespace vireloup::testing {

// Raw deflate (windowBits -15) or gzip (31) of `data`.
inline std::string deflate_bytes(std::string_view data, int window_bits)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    return out;
}

inline std::string gzip(std::string_view data)
{
    return deflate_bytes(data, 31);
}

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflated = true;
    std::uint16_t flags = 0;                // bit 0: encrypted
    std::uint16_t method_override = 0xffff; // another method number than the data's
    std::int64_t stated_size = -1;          // the uncompressed size to state, when not the true one
};

namespace zip_detail {
inline void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}
inline void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}
} // namespace zip_detail

inline std::string make_zip(const std::vector<ZipEntry>& entries)
{
    using zip_detail::put16;
    using zip_detail::put32;
    std::string archive;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        const std::string body = entry.deflated ? deflate_bytes(entry.data, -15) : entry.data;
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        const std::uint32_t method =
            entry.method_override != 0xffff ? entry.method_override : (entry.deflated ? 8u : 0u);
        const auto size =
            static_cast<std::uint32_t>(entry.stated_size >= 0 ? entry.stated_size : entry.data.size());
        const auto offset = static_cast<std::uint32_t>(archive.size());
        const auto header = [&](std::string& out, bool central) {
            put32(out, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                put16(out, 20);
            }
            put16(out, 20);
            put16(out, entry.flags);
            put16(out, method);
            put16(out, 0);
            put16(out, 0x21);
            put32(out, crc);
            put32(out, static_cast<std::uint32_t>(body.size()));
            put32(out, size);
            put16(out, static_cast<std::uint32_t>(entry.name.size()));
            put16(out, 0);
            if (central) {
                put16(out, 0);
                put16(out, 0);
                put16(out, 0);
                put32(out, 0);
                put32(out, offset);
            }
            out += entry.name;
        };
        header(archive, false);
        archive += body;
        header(directory, true);
    }
    const auto directory_offset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directory_offset);
    put16(archive, 0);
    return archive;
}

} // namespace vireloup::testing
