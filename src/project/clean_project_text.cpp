#include "project/extract_plugins.hpp"

#include <cstdint>
#include <cstring>

namespace vireloup {

namespace {

// Length of the well-formed UTF-8 sequence that starts at `p` (at most `left`
// bytes available), or 0 when the bytes there are ill-formed. Follows the
// table of well-formed byte sequences of the Unicode standard: no overlong
// forms, no surrogates, nothing above U+10FFFF.
std::size_t well_formed_length(const unsigned char* p, std::size_t left) noexcept
{
    const unsigned char b0 = p[0];
    const auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < left && p[i] >= low && p[i] <= high;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char low = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = b0 == 0xED ? 0x9F : 0xBF;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char low = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b0 == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0; // a stray continuation byte, C0, C1, F5..FF
}

constexpr std::uint64_t repeat(unsigned char b) noexcept
{
    return 0x0101010101010101ULL * b;
}

// True when none of the 8 bytes needs attention: all ASCII, none a CR.
inline bool plain_word(std::uint64_t word) noexcept
{
    if ((word & repeat(0x80)) != 0) {
        return false;
    }
    const std::uint64_t x = word ^ repeat('\r');
    return ((x - repeat(0x01)) & ~x & repeat(0x80)) == 0;
}

} // namespace

// One pass, reading at `from` and writing at `to <= from`: dropping bytes and
// turning CR LF into LF only ever shrink the text. A dropped byte lies
// between characters of the decoded text, so CR, an ill-formed byte, LF is
// one line break. Runs of plain ASCII are handled eight bytes at a time.
void clean_project_text(std::string& bytes)
{
    auto* const data = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t from = 0;
    std::size_t to = 0;
    bool after_cr = false;
    while (from < size) {
        if (!after_cr) {
            while (size - from >= 16) {
                std::uint64_t first = 0;
                std::uint64_t second = 0;
                std::memcpy(&first, data + from, 8);
                std::memcpy(&second, data + from + 8, 8);
                if (!plain_word(first) || !plain_word(second)) {
                    break;
                }
                if (to != from) {
                    std::memcpy(data + to, &first, 8);
                    std::memcpy(data + to + 8, &second, 8);
                }
                from += 16;
                to += 16;
            }
            if (from == size) {
                break;
            }
        }
        const unsigned char b = data[from];
        if (b < 0x80) {
            ++from;
            if (b == '\r') {
                data[to++] = '\n';
                after_cr = true;
            } else if (b == '\n' && after_cr) {
                after_cr = false;
            } else {
                data[to++] = b;
                after_cr = false;
            }
            continue;
        }
        const std::size_t length = well_formed_length(data + from, size - from);
        if (length == 0) {
            ++from; // dropped; the character after it is looked at on its own
            continue;
        }
        after_cr = false;
        if (to != from) {
            std::memmove(data + to, data + from, length);
        }
        from += length;
        to += length;
    }
    bytes.resize(to);
}

} // namespace vireloup
