#include "daw/bounded_inflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vireloup {

namespace {

// Ends zlib's stream on every path out.
class Inflater {
public:
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater()
    {
        if (open_) {
            inflateEnd(&stream_);
        }
    }
    bool open()
    {
        open_ = inflateInit2(&stream_, 15 + 16) == Z_OK; // gzip wrapper only
        return open_;
    }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool open_ = false;
};

// The size gzip's trailer gives (modulo 4 GiB), a first guess for the buffer.
std::size_t trailer_size(std::string_view bytes) noexcept
{
    if (bytes.size() < 4) {
        return 0;
    }
    const auto* end = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size());
    return static_cast<std::size_t>(end[-4]) | static_cast<std::size_t>(end[-3]) << 8 |
           static_cast<std::size_t>(end[-2]) << 16 | static_cast<std::size_t>(end[-1]) << 24;
}

} // namespace

std::string too_large_decompressed(std::size_t limit)
{
    return "Decompresses to more than " + std::to_string(limit >> 20) + " MiB, the largest document read";
}

bool looks_gzip(std::string_view bytes) noexcept
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
           static_cast<unsigned char>(bytes[1]) == 0x8b;
}

bool gunzip_bounded(std::string_view bytes, std::size_t limit, std::string& out, std::string& error)
{
    const auto fail = [&error](std::string reason) {
        error = std::move(reason);
        return false;
    };
    Inflater inflater;
    if (!inflater.open()) {
        return fail("Cannot start decompressing");
    }
    z_stream& stream = inflater.stream();
    // The trailer's size is only believed as far as deflate can reach
    // (about 1032 bytes out per byte in), so that a few hostile bytes claim
    // no large buffer.
    const std::size_t reachable = bytes.size() < limit / 1032 ? bytes.size() * 1032 : limit;
    out.resize(
        std::min({limit, reachable, std::max<std::size_t>(trailer_size(bytes) + 1, std::size_t{1} << 16)}));
    std::size_t filled = 0;
    std::size_t offset = 0;
    for (;;) {
        if (filled == out.size()) {
            if (out.size() >= limit) {
                return fail(too_large_decompressed(limit));
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        const std::size_t input = std::min<std::size_t>(bytes.size() - offset, UINT_MAX);
        const std::size_t room = std::min<std::size_t>(out.size() - filled, UINT_MAX);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
        stream.avail_in = static_cast<uInt>(input);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        offset += input - stream.avail_in;
        filled += room - stream.avail_out;
        if (result == Z_STREAM_END) {
            // Another member may follow; anything else after the end is
            // not gzip's and makes the file damaged.
            if (offset == bytes.size()) {
                break;
            }
            if (!looks_gzip(bytes.substr(offset))) {
                return fail("Damaged: data after the end of the compressed stream");
            }
            inflateReset(&stream);
            continue;
        }
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && offset == bytes.size()) {
            return fail("Damaged: the compressed stream ends early");
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            return fail(std::string("Damaged: ") + (stream.msg ? stream.msg : "not a gzip stream"));
        }
    }
    out.resize(filled);
    return true;
}

} // namespace vireloup
