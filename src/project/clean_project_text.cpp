#include "project/clean_project_text.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit i set when byte i of the 16 at p needs a closer look: not ASCII, or a CR.
inline unsigned special_bytes(const unsigned char* p) noexcept
{
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i cr = _mm_cmpeq_epi8(block, _mm_set1_epi8('\r'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(block, cr)));
#else
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i) {
        if (p[i] >= 0x80 || p[i] == '\r') {
            mask |= 1U << i;
        }
    }
    return mask;
#endif
}

} // namespace

void clean_project_text(std::string& bytes)
{
    bool after_cr = false;
    bytes.resize(clean_project_piece(bytes.data(), bytes.size(), after_cr));
}

// One pass, reading at `from` and writing at `to <= from`: dropping bytes and
// turning CR LF into LF only ever shrink the text. A dropped byte lies
// between characters of the decoded text, so CR, an ill-formed byte, LF is
// one line break. Plain ASCII moves sixteen bytes at a time; only CRs and
// bytes above 0x7F are looked at one by one.
std::size_t clean_project_piece(char* bytes, std::size_t size, bool& carried_cr) noexcept
{
    auto* const data = reinterpret_cast<unsigned char*>(bytes);
    std::size_t from = 0;
    std::size_t to = 0;
    bool after_cr = carried_cr; // a local the stores through `data` cannot touch
    while (from < size) {
        if (!after_cr) {
            while (size - from >= 16) {
                const unsigned special = special_bytes(data + from);
                const std::size_t plain =
                    special == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(special));
                if (to != from) {
                    // A whole block may be stored once the gap is wide enough
                    // that no byte not yet read is overwritten.
                    if (plain == 16 || from - to >= 16) {
                        std::memmove(data + to, data + from, 16);
                    } else {
                        std::memmove(data + to, data + from, plain);
                    }
                }
                from += plain;
                to += plain;
                if (plain < 16) {
                    // CR LF, the most common special bytes of all, without
                    // leaving the blocks (both are read before the LF is
                    // written at `to <= from`).
                    if (data[from] == '\r' && size - from >= 2 && data[from + 1] == '\n') {
                        data[to++] = '\n';
                        from += 2;
                        continue;
                    }
                    break;
                }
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
    carried_cr = after_cr;
    return to;
}

std::size_t incomplete_sequence_at_end(const char* bytes, std::size_t size) noexcept
{
    // A sequence that starts four bytes or more before the end is whole.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto b = static_cast<unsigned char>(bytes[size - back]);
        if (b < 0xC0) {
            continue; // ASCII or a continuation byte
        }
        const std::size_t length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace vireloup
